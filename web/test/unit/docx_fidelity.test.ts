import { JSDOM } from 'jsdom';
import { describe, expect, test } from 'vitest';
import {
  borderOf,
  buildFidelityModel,
  conditionsFor,
  FIDELITY_MEMBER_LIMIT,
  FIDELITY_PACKAGE_LIMIT,
  fontList,
} from '../../src/views/docx/docx_fidelity';
import { docx, paragraph, textBox, theme, W_NS } from '../support/docx_files';
import { rawZip } from '../support/zip_files';

const { DOMParser } = new JSDOM('').window;
const parseXml = (text: string) => new DOMParser().parseFromString(text, 'application/xml') as unknown as Document;
const model = (bytes: Uint8Array) => buildFidelityModel(bytes, parseXml);
const element = (xml: string) => parseXml(`<x xmlns:w="${W_NS}">${xml}</x>`).documentElement.firstElementChild!;

describe('page geometry', () => {
  test('no sectPr gives a letter page with 72 pt margins', () => {
    expect(model(docx({ body: paragraph('x') })).sections).toEqual([
      { widthPt: 612, heightPt: 792, marginTopPt: 72, marginRightPt: 72, marginBottomPt: 72, marginLeftPt: 72 },
    ]);
  });

  test('each sectPr in document order, twips to points, missing values defaulted', () => {
    const body = `${paragraph('a', '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:left="1800"/></w:sectPr>')}
      <w:sectPr><w:pgSz w:w="16838" w:h="11906"/></w:sectPr>`;
    expect(model(docx({ body })).sections).toEqual([
      { widthPt: 595.3, heightPt: 841.9, marginTopPt: 72, marginRightPt: 72, marginBottomPt: 72, marginLeftPt: 90 },
      { widthPt: 841.9, heightPt: 595.3, marginTopPt: 72, marginRightPt: 72, marginBottomPt: 72, marginLeftPt: 72 },
    ]);
  });
});

describe('theme fonts follow the first w:lang', () => {
  const scripts = { Hans: 'Song Hans', Hant: 'Ming Hant', Jpan: 'Mincho', Hang: 'Batang' };
  test.each([
    ['zh-TW', 'Ming Hant'],
    ['zh_hant', 'Ming Hant'],
    ['zh-CN', 'Song Hans'],
    ['ja-JP', 'Mincho'],
    ['ko-KR', 'Batang'],
    ['en-US', 'Song Hans'],
  ])('%s puts %s second', (lang, second) => {
    const styles = `<w:docDefaults><w:rPrDefault><w:rPr><w:lang w:val="en-US" w:eastAsia="${lang}"/></w:rPr></w:rPrDefault></w:docDefaults>`;
    const css = model(docx({ body: paragraph('x'), styles, theme: theme({ majorLatin: 'Cambria', majorFonts: scripts }) })).themeCss;
    expect(css).toContain(`--docx-majorHAnsi-font: "Cambria", "${second}", `);
    expect(css).toMatch(/--docx-majorEastAsia-font: [^;]*"Songti SC", "SimSun", serif;/);
    expect(css).toMatch(/--docx-minorBidi-font: "Minor Latin", "PingFang SC", "Microsoft YaHei", sans-serif;/);
  });

  test('names are cleaned, cut and deduplicated', () => {
    expect(fontList(['A;{b}\u0001', ' A;b ', 'x'.repeat(200), null, ''], 'serif')).toBe(`"Ab", "${'x'.repeat(160)}", serif`);
  });
});

describe('borders', () => {
  const colors = new Map([['accent1', '#4472C4']]);
  test.each([
    ['<w:top w:val="nil"/>', { style: 'none', widthPt: 0.75, color: '#000000' }],
    ['<w:top w:val="single" w:sz="4" w:color="FF0000"/>', { style: 'solid', widthPt: 0.5, color: '#FF0000' }],
    ['<w:top w:val="double" w:sz="1"/>', { style: 'double', widthPt: 0.25, color: '#000000' }],
    ['<w:top w:val="dashDotStroked" w:sz="200" w:themeColor="accent1"/>', { style: 'dashed', widthPt: 12, color: '#4472C4' }],
    ['<w:top w:val="dotted" w:color="auto"/>', { style: 'dotted', widthPt: 0.75, color: '#000000' }],
  ])('%s', (xml, expected) => {
    expect(borderOf(element(xml), colors)).toEqual(expected);
  });
});

describe('table-style cells', () => {
  const look = (overrides: Record<string, boolean> = {}) => ({
    firstRow: true, lastRow: false, firstColumn: false, lastColumn: false, noHBand: false, ...overrides,
  });
  test.each([
    ['top-left with defaults', 0, 0, look(), ['firstRow', 'band1Horz']],
    ['second row', 1, 0, look(), ['band2Horz']],
    ['last row and column when on', 2, 2, look({ lastRow: true, lastColumn: true }), ['lastRow', 'lastCol', 'band1Horz']],
    ['noHBand drops the bands', 1, 0, look({ noHBand: true, firstColumn: true }), ['firstCol']],
  ])('%s', (_name, r, c, flags, expected) => {
    expect(conditionsFor(r, 3, c, 3, flags)).toEqual(expected);
  });

  const grid = (rows: number, columns: number) =>
    Array.from({ length: rows }, () => `<w:tr>${'<w:tc><w:p/></w:tc>'.repeat(columns)}</w:tr>`).join('');

  test('styles resolve through basedOn, conditions and the cell overlay in order', () => {
    const styles = `
      <w:style w:type="table" w:styleId="Base"><w:tblPr><w:tblBorders><w:top w:val="single" w:sz="8" w:color="111111"/>
        <w:insideH w:val="single" w:sz="8" w:color="222222"/></w:tblBorders><w:tblCellMar><w:left w:w="100"/></w:tblCellMar></w:tblPr></w:style>
      <w:style w:type="table" w:styleId="Grid"><w:basedOn w:val="Base"/>
        <w:tblStylePr w:type="firstRow"><w:tcPr><w:shd w:fill="AAAAAA"/></w:tcPr></w:tblStylePr>
        <w:tblStylePr w:type="band2Horz"><w:tcPr><w:shd w:fill="BBBBBB"/></w:tcPr></w:tblStylePr></w:style>`;
    const body = `<w:tbl><w:tblPr><w:tblStyle w:val="Grid"/><w:tblLook w:val="04A0"/></w:tblPr>${grid(2, 1).replace(
      '<w:tc><w:p/></w:tc></w:tr>',
      '<w:tc><w:tcPr><w:shd w:fill="CCCCCC"/></w:tcPr><w:p/></w:tc></w:tr>',
    )}</w:tbl>`;
    const [table] = model(docx({ body, styles })).tables;
    expect(table![0]![0]).toMatchObject({ fill: '#CCCCCC', padding: { left: 5 }, borders: { top: { color: '#111111', widthPt: 1 } } });
    expect(table![1]![0]).toMatchObject({ fill: '#BBBBBB', borders: { top: { color: '#222222' } } });
  });

  test('a basedOn cycle counts as empty instead of looping', () => {
    const styles = `<w:style w:type="table" w:styleId="A"><w:basedOn w:val="B"/></w:style>
      <w:style w:type="table" w:styleId="B"><w:basedOn w:val="A"/><w:tcPr><w:shd w:fill="123456"/></w:tcPr></w:style>`;
    const body = `<w:tbl><w:tblPr><w:tblStyle w:val="A"/><w:tblLook w:noHBand="1"/></w:tblPr>${grid(1, 1)}</w:tbl>`;
    expect(model(docx({ body, styles })).tables[0]![0]![0]).toMatchObject({ fill: '#123456' });
  });

  test('tables inside text boxes are left out', () => {
    const body = `<w:p><w:r><w:txbxContent><w:tbl>${grid(1, 1)}</w:tbl></w:txbxContent></w:r></w:p><w:tbl>${grid(2, 2)}</w:tbl>`;
    const tables = model(docx({ body })).tables;
    expect(tables.map((table) => table.length)).toEqual([2]);
  });

  test.each([
    ['<w:tblHeader/>', '<w:tblHeader w:val="true"/>', 2],
    ['<w:tblHeader/>', '<w:tblHeader w:val="0"/>', 1],
    ['', '<w:tblHeader/>', 0],
  ])('header rows %s then %s: %d', (first, second, count) => {
    const row = (header: string) => `<w:tr><w:trPr>${header}</w:trPr><w:tc><w:p/></w:tc></w:tr>`;
    const body = `<w:tbl>${row(first)}${row(second)}${row('')}</w:tbl>`;
    expect(model(docx({ body })).headerRows).toEqual([count]);
  });
});

describe('limits of the analysis', () => {
  test('a package above 256 MiB is not analysed', () => {
    const huge = new Uint8Array(FIDELITY_PACKAGE_LIMIT + 1);
    expect(() => model(huge)).toThrow('DOCX package is too large for fidelity analysis');
  });

  test('a member above 32 MiB is named', () => {
    const big = rawZip([{ name: 'word/document.xml', data: new Uint8Array(), method: 0, declaredSize: FIDELITY_MEMBER_LIMIT + 1 }]);
    expect(() => model(big)).toThrow('word/document.xml is too large for fidelity analysis');
  });

  test('malformed XML fails with the parser text', () => {
    const broken = docx({ body: '<w:p><w:r>' });
    expect(() => model(broken)).toThrow(/./);
  });
});

test('a text box is read with its place, frame and merged runs', () => {
  const [drawing] = model(docx({ body: textBox(['Boxed ', 'words']) })).drawings;
  expect(drawing).toMatchObject({
    anchor: true,
    behindDocument: false,
    wrap: 'square',
    alignX: 'right',
    widthPt: 100,
    heightPt: 50,
    distanceLeftPt: 9,
    presetGeometry: 'rect',
    fill: '#FFEEAA',
    outline: '#336699',
    outlineWidthPt: 1,
    verticalAnchor: 'ctr',
    paragraphs: [{ align: 'center', runs: [{ text: 'Boxed words', bold: true, italic: false }] }],
  });
});

import { zipSync } from 'fflate';
import { describe, expect, test } from 'vitest';
import { analyseWorkbook } from '../../src/views/sheet/fidelity/analyse_workbook';
import { FIDELITY_LIMITS } from '../../src/views/sheet/fidelity/workbook_package';
import { deflatedZeros, rawZip } from '../support/zip_files';
import { pictureXml, sheetWithDrawing, stylesXml, twoCellAnchor, xlsx, xlsxMembers, type XlsxParts } from '../support/xlsx_files';

const MiB = 1024 * 1024;
const ONE_SHEET: XlsxParts = { sheets: [{ name: 'S', xml: '<sheetData/>' }] };

// A crafted member stored (not deflated, which would cost far more than the test) in an otherwise sound package.
const withMember = (name: string, data: Uint8Array, parts: XlsxParts = ONE_SHEET) =>
  zipSync({ ...xlsxMembers(parts), [name]: [data, { level: 0 }] }, { level: 1 });

describe('limits fail with their text', () => {
  test.each([
    ['a package above 256 MiB', () => new Uint8Array(FIDELITY_LIMITS.packageBytes + 1), 'workbook package is too large for fidelity analysis'],
    [
      '10,001 members',
      () => zipSync({ ...xlsxMembers(ONE_SHEET), ...Object.fromEntries(Array.from({ length: 10_001 - 5 }, (_, i) => [`x/${i}`, new Uint8Array()])) }),
      'workbook package has too many entries',
    ],
    [
      'a 33 MiB styles part',
      () => withMember('xl/styles.xml', new TextEncoder().encode(stylesXml(' '.repeat(33 * MiB)))),
      'workbook XML part is too large: xl/styles.xml',
    ],
    [
      'a 65 MiB picture',
      () => {
        const parts = sheetWithDrawing(twoCellAnchor([0, 0], [1, 1], pictureXml('rP')), { rP: ['image', '../media/image1.png'] });
        return withMember('xl/media/image1.png', new Uint8Array(65 * MiB), parts);
      },
      'workbook binary part is too large: xl/media/image1.png',
    ],
    ['no workbook part', () => zipSync({ 'a.txt': new Uint8Array(1) }), 'missing workbook part: xl/workbook.xml'],
    [
      'a sheet whose part is missing',
      () => {
        const members = xlsxMembers(ONE_SHEET);
        delete members['xl/worksheets/sheet1.xml'];
        return zipSync(members);
      },
      'missing workbook part: xl/worksheets/sheet1.xml',
    ],
    ['a workbook part that is not XML', () => withMember('xl/workbook.xml', new TextEncoder().encode('<workbook><sheets></workbook>')), 'invalid workbook XML'],
    ['a compound file (an encrypted workbook)', () => Uint8Array.from([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1, ...new Uint8Array(512)]), 'workbook is encrypted or not an OOXML package'],
  ])('%s', { timeout: 60_000 }, (_name, make, text) => {
    expect(() => analyseWorkbook(make())).toThrow(text);
  });

  test('a part whose headers claim 10 bytes but that inflates past the budget', () => {
    const bomb = rawZip([{ name: 'xl/workbook.xml', data: deflatedZeros(Math.ceil(MiB / 258)), method: 8, declaredSize: 10 }]);
    expect(() => analyseWorkbook(bomb, undefined, { ...FIDELITY_LIMITS, totalBytes: MiB / 2 })).toThrow('workbook package expands beyond the safe limit');
  });

  test('the budget counts what is really inflated, member by member', () => {
    const styles = stylesXml(' '.repeat(3000));
    const bytes = xlsx({ ...ONE_SHEET, styles, theme: `<a:theme xmlns:a="x">${' '.repeat(3000)}</a:theme>` });
    const limits = { ...FIDELITY_LIMITS, totalBytes: 5000 };
    expect(() => analyseWorkbook(bytes, undefined, limits)).toThrow('workbook package expands beyond the safe limit');
    expect(() => analyseWorkbook(bytes, undefined, { ...limits, totalBytes: 10_000 })).not.toThrow();
  });
});

describe('counts past a limit are cut, not refused', () => {
  test('1,001 sheets keep the first 1,000', { timeout: 60_000 }, () => {
    const sheets = Array.from({ length: 1001 }, (_, i) => ({ name: `S${i}`, xml: '<sheetData/>' }));
    const names = Object.keys(analyseWorkbook(xlsx({ sheets })).sheets);
    expect([names.length, names[999]]).toEqual([1000, 'S999']);
  });

  test('1,001 anchors keep the first 1,000', () => {
    const anchors = twoCellAnchor([0, 0], [1, 1], '<xdr:sp><xdr:txBody><a:p><a:r><a:t>t</a:t></a:r></a:p></xdr:txBody></xdr:sp>').repeat(1001);
    const drawings = Object.values(analyseWorkbook(xlsx(sheetWithDrawing(anchors, {}))).sheets)[0]!.drawings;
    expect([drawings.length, drawings[999]!.id]).toEqual([1000, 'Sheet1:999']);
  });

  test('more than 200,000 styled cells keep the first 200,000', { timeout: 60_000 }, () => {
    const styles = stylesXml('<fonts><font/><font><b/></font></fonts><cellXfs><xf/><xf fontId="1"/></cellXfs>');
    const row = `<row>${'<c s="1"/>'.repeat(16_384)}</row>`;
    const cells = analyseWorkbook(xlsx({ styles, sheets: [{ name: 'S', xml: `<sheetData>${row.repeat(13)}</sheetData>` }] })).sheets.S!.cells;
    expect([Object.keys(cells).length, 'XFD12' in cells, 'A13' in cells, 'XFD13' in cells]).toEqual([200_000, true, true, false]);
  });
});

describe('hostile parts end with a text or a partial model', () => {
  test('an internal entity in a sheet is refused before it can expand', () => {
    const bomb = `<!DOCTYPE worksheet [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]>`;
    const members = xlsxMembers(ONE_SHEET);
    members['xl/worksheets/sheet1.xml'] = new TextEncoder().encode(`${bomb}<worksheet><sheetData><row><c t="str"><v>&b;</v></c></row></sheetData></worksheet>`);
    expect(() => analyseWorkbook(zipSync(members))).toThrow('invalid workbook XML');
  });

  test('a million anchors in one drawing give the first thousand', { timeout: 60_000 }, () => {
    const drawn = `<xdr:absoluteAnchor><xdr:sp><xdr:txBody><a:t>x</a:t></xdr:txBody></xdr:sp></xdr:absoluteAnchor>`.repeat(1000);
    const anchors = drawn + '<xdr:absoluteAnchor/>'.repeat(1_000_001 - 1000);
    const drawings = Object.values(analyseWorkbook(xlsx(sheetWithDrawing(anchors, {}))).sheets)[0]!.drawings;
    expect(drawings).toHaveLength(1000);
  });

  test('a relationship cycle between a sheet and its drawing ends', () => {
    const parts: XlsxParts = {
      sheets: [{ name: 'S', xml: '<sheetData/><drawing r:id="rD"/>', relationships: { rD: ['drawing', 'sheet1.xml'] } }],
    };
    expect(analyseWorkbook(xlsx(parts)).sheets.S!.drawings).toEqual([]);
  });

  test('a cell address past the last column or row is left out', () => {
    const model = analyseWorkbook(
      xlsx({
        styles: stylesXml('<fonts><font/><font><b/></font></fonts><cellXfs><xf/><xf fontId="1"/></cellXfs>'),
        sheets: [{ name: 'S', xml: '<sheetData><row r="1"><c r="XFE1" s="1"/><c r="A1" s="1"/></row><row r="1048577"><c s="1"/></row></sheetData>' }],
      }),
    );
    expect(Object.keys(model.sheets.S!.cells)).toEqual(['A1']);
  });
});

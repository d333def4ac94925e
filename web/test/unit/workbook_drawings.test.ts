import { describe, expect, test } from 'vitest';
import { analyseWorkbook } from '../../src/views/sheet/fidelity/analyse_workbook';
import type { ChartDrawing, Drawing, ImageDrawing } from '../../src/views/sheet/fidelity/fidelity_model';
import { marker, PICTURE_BYTES, pictureXml, type Relationships, sheetData, sheetWithDrawing, twoCellAnchor, xlsx } from '../support/xlsx_files';

const PX = 9_525;

const drawingsOf = (bytes: Uint8Array, mediaUrl?: (member: string) => string): Drawing[] =>
  Object.values(analyseWorkbook(bytes, mediaUrl).sheets)[0]!.drawings;

const box = (drawing: Drawing) => [drawing.x, drawing.y, drawing.width, drawing.height];

const oneCell = (col: number, row: number, ext: string, content: string) =>
  `<xdr:oneCellAnchor>${marker('from', col, row)}${ext}${content}<xdr:clientData/></xdr:oneCellAnchor>`;

const shape = (properties: string, text = '') =>
  `<xdr:sp><xdr:nvSpPr><xdr:cNvPr id="3" name=""/></xdr:nvSpPr><xdr:spPr>${properties}</xdr:spPr>${text ? `<xdr:txBody><a:p><a:r><a:t>${text}</a:t></a:r></a:p><a:p><a:r><a:t>two</a:t></a:r></a:p></xdr:txBody>` : ''}</xdr:sp>`;

const pictureRelationships: Relationships = { rP: ['image', '../media/image1.png'] };

describe('anchors', () => {
  // Columns A and B are 100 px (B hidden), rows 1 and 2 are 30 pt (row 2 hidden); the rest keep the defaults.
  const LAYOUT = '<cols><col min="1" max="2" width="13.422818791946309" customWidth="1"/><col min="2" max="2" hidden="1"/></cols><sheetData><row r="1" ht="22.5"/><row r="2" ht="22.5" hidden="1"/></sheetData>';

  test.each([
    ['a two-cell anchor spans from its from to its to point', twoCellAnchor([1, 1], [3, 4]), [100, 30, 62.8, 40]],
    ['offsets in EMU are added to the cell edges', twoCellAnchor([0, 0, 10 * PX, 5 * PX], [2, 2]), [10, 5, 90, 25]],
    ['a to point above the from point gives a 1 px high drawing', twoCellAnchor([0, 5], [2, 1]), [0, 90, 100, 1]],
    ['a one-cell anchor takes its extent', oneCell(3, 2, `<xdr:ext cx="${50 * PX}" cy="${40 * PX}"/>`, ''), [162.8, 30, 50, 40]],
    ['a one-cell anchor without extent is 320 × 200', oneCell(0, 0, '', ''), [0, 0, 320, 200]],
    [
      'an absolute anchor is clamped to the sheet',
      `<xdr:absoluteAnchor><xdr:pos x="-5" y="${3_000_000 * PX}"/><xdr:ext cx="${20_000 * PX}" cy="0"/>`,
      [0, 2_000_000, 10_000, 1],
    ],
  ])('%s', (_name, anchor, expected) => {
    const content = pictureXml('rP');
    const xml = anchor.includes('absoluteAnchor') ? `${anchor}${content}<xdr:clientData/></xdr:absoluteAnchor>` : anchor.replace('<xdr:clientData/>', `${content}<xdr:clientData/>`);
    const bytes = xlsx({ ...withPicture(xml, LAYOUT) });
    expect(box(drawingsOf(bytes)[0]!).map((value) => Math.round(value * 100) / 100)).toEqual(expected);
  });
});

function withPicture(anchors: string, sheetXml?: string, extra: Record<string, Uint8Array> = {}) {
  const parts = sheetWithDrawing(anchors, { ...pictureRelationships }, sheetXml);
  return { ...parts, members: { ...parts.members, 'xl/media/image1.png': PICTURE_BYTES, ...extra } };
}

describe('pictures', () => {
  const twice = twoCellAnchor([0, 0], [1, 1], pictureXml('rP', 'Logo')) + twoCellAnchor([2, 2], [3, 3], pictureXml('rP', ''));
  const members = { 'xl/media/image10.jpg': PICTURE_BYTES, 'xl/media/image2.gif': PICTURE_BYTES, 'xl/media/notes.txt': PICTURE_BYTES };

  test('a picture anchored twice is read once and placed twice; unused media is listed unplaced', () => {
    const model = analyseWorkbook(xlsx(withPicture(twice, undefined, members)));
    const [first, second] = model.sheets.Sheet1!.drawings as ImageDrawing[];
    expect([first!.id, first!.name, second!.id, second!.name]).toEqual(['Sheet1:0', 'Logo', 'Sheet1:1', 'Drawing 2']);
    expect(first!.bytes).toEqual(PICTURE_BYTES);
    expect(second!.bytes).toBe(first!.bytes);
    expect([first!.mime, first!.mediaPath, first!.zIndex, second!.zIndex]).toEqual(['image/png', 'xl/media/image1.png', 0, 1]);
    expect(model.unplacedImages.map(({ id, name, mime }) => [id, name, mime])).toEqual([
      ['unplaced:xl/media/image2.gif', 'image2.gif', 'image/gif'],
      ['unplaced:xl/media/image10.jpg', 'image10.jpg', 'image/jpeg'],
    ]);
  });

  test('with an office URL function no picture bytes are read', () => {
    const seen: string[] = [];
    const model = analyseWorkbook(xlsx(withPicture(twice, undefined, members)), (member) => {
      seen.push(member);
      return `office://${member}`;
    });
    const images = [...(model.sheets.Sheet1!.drawings as ImageDrawing[]), ...model.unplacedImages];
    expect(images.map((image) => [image.bytes.length, image.url])).toEqual([
      [0, 'office://xl/media/image1.png'],
      [0, 'office://xl/media/image1.png'],
      [0, 'office://xl/media/image2.gif'],
      [0, 'office://xl/media/image10.jpg'],
    ]);
    expect(seen).toEqual(['xl/media/image1.png', 'xl/media/image2.gif', 'xl/media/image10.jpg']);
  });

  test('with an office URL function a skeleton whose pictures are empty is analysed', () => {
    const bytes = xlsx(withPicture(twice, undefined, { 'xl/media/image1.png': new Uint8Array() }));
    expect(drawingsOf(bytes, (member) => member).map((drawing) => drawing.kind)).toEqual(['image', 'image']);
  });

  test.each([
    ['an unknown picture type', { rP: ['image', '../media/image1.emf'] }],
    ['an external picture', { rP: ['image', 'https://example.com/a.png', true] }],
    ['a relationship that is not there', {}],
  ])('%s is skipped', (_name, relationships) => {
    const parts = sheetWithDrawing(twoCellAnchor([0, 0], [1, 1], pictureXml('rP')), relationships as never);
    expect(drawingsOf(xlsx(parts))).toEqual([]);
  });

  test('a missing picture member fails with its name', () => {
    const parts = sheetWithDrawing(twoCellAnchor([0, 0], [1, 1], pictureXml('rP')), { ...pictureRelationships });
    expect(() => analyseWorkbook(xlsx(parts))).toThrow('missing workbook binary part: xl/media/image1.png');
  });
});

describe('shapes', () => {
  test.each([
    [
      'a rounded box with fill, line and text',
      shape('<a:prstGeom prst="roundRect"/><a:solidFill><a:srgbClr val="ff0000"/></a:solidFill><a:ln w="19050"><a:solidFill><a:sysClr val="windowText" lastClr="000000"/></a:solidFill></a:ln>', 'one'),
      { kind: 'shape', name: 'Drawing 1', text: 'one\ntwo', fill: '#FF0000', border: '#000000', borderWidth: 2, radius: 12 },
    ],
    ['an ellipse with only a fill', shape('<a:prstGeom prst="ellipse"/><a:solidFill><a:srgbClr val="00FF00"/></a:solidFill>'), { text: '', fill: '#00FF00', borderWidth: 0, radius: 999 }],
    ['a line thicker than 20 px is drawn at 20', shape(`<a:ln w="${40 * PX}"><a:solidFill><a:srgbClr val="0000FF"/></a:solidFill></a:ln>`), { border: '#0000FF', borderWidth: 20 }],
  ])('%s', (_name, content, expected) => {
    expect(drawingsOf(xlsx(sheetWithDrawing(twoCellAnchor([0, 0], [1, 1], content), {})))[0]).toMatchObject(expected);
  });

  test('a shape with no text, fill or line is not drawn but still counts', () => {
    const anchors = twoCellAnchor([0, 0], [1, 1], shape('<a:prstGeom prst="rect"/>')) + twoCellAnchor([0, 0], [1, 1], shape('', 'x'));
    expect(drawingsOf(xlsx(sheetWithDrawing(anchors, {}))).map((drawing) => drawing.id)).toEqual(['Sheet1:1']);
  });
});

describe('charts', () => {
  const C = 'http://schemas.openxmlformats.org/drawingml/2006/chart';
  const frame = (rid: string) =>
    `<xdr:graphicFrame><xdr:nvGraphicFramePr><xdr:cNvPr id="4" name="Sales"/></xdr:nvGraphicFramePr><a:graphic><a:graphicData uri="${C}"><c:chart r:id="${rid}"/></a:graphicData></a:graphic></xdr:graphicFrame>`;
  const chartXml = (plot: string, title = '') =>
    `<c:chartSpace xmlns:c="${C}" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><c:chart>${title}<c:plotArea><c:layout/>${plot}</c:plotArea></c:chart></c:chartSpace>`;
  const chartOf = (xml: string, sheet = '<sheetData/>') => {
    const parts = sheetWithDrawing(twoCellAnchor([0, 0], [8, 15], frame('rC')), { rC: ['chart', '../charts/chart1.xml'] }, sheet);
    const drawings = drawingsOf(xlsx({ ...parts, members: { ...parts.members, 'xl/charts/chart1.xml': xml } }));
    return (drawings[0] as ChartDrawing | undefined)?.chart;
  };
  const cache = (kind: 'str' | 'num', values: (string | number)[]) =>
    `<c:${kind}Cache><c:ptCount val="${values.length}"/>${values.map((value, i) => `<c:pt idx="${i}"><c:v>${value}</c:v></c:pt>`).join('')}</c:${kind}Cache>`;
  const series = (name: string, categories: string[], values: number[], extra = '') =>
    `<c:ser><c:idx val="0"/><c:tx><c:strRef><c:f>S!$B$1</c:f>${cache('str', [name])}</c:strRef></c:tx>${extra}<c:cat><c:strRef><c:f>S!$A$2:$A$3</c:f>${cache('str', categories)}</c:strRef></c:cat><c:val><c:numRef><c:f>S!$B$2:$B$3</c:f>${cache('num', values)}</c:numRef></c:val></c:ser>`;

  test.each([
    ['<c:barChart><c:barDir val="col"/></c:barChart>', 'column'],
    ['<c:barChart><c:barDir val="bar"/></c:barChart>', 'bar'],
    ['<c:lineChart/>', 'line'],
    ['<c:areaChart/>', 'area'],
    ['<c:pieChart/>', 'pie'],
    ['<c:doughnutChart/>', 'pie'],
    ['<c:scatterChart/>', 'scatter'],
    ['<c:radarChart/>', 'other'],
    ['<c:radarChart/><c:lineChart/>', 'line'],
  ])('%s is a %s chart', (plot, type) => {
    expect(chartOf(chartXml(plot))?.type).toBe(type);
  });

  test('title, series names, categories, values and colours come from the caches', () => {
    const colour = '<c:spPr><a:solidFill><a:srgbClr val="112233"/></a:solidFill></c:spPr>';
    const plot = `<c:barChart><c:barDir val="col"/>${series('Income', ['Q1', 'Q2'], [1.5, 2], colour)}${series('Cost', ['Q1', 'Q2'], [3, 4])}</c:barChart>`;
    const title = '<c:title><c:tx><c:rich><a:p><a:r><a:t>Year </a:t></a:r><a:r><a:t>one</a:t></a:r></a:p></c:rich></c:tx></c:title>';
    expect(chartOf(chartXml(plot, title))).toEqual({
      type: 'column',
      title: 'Year one',
      series: [
        { name: 'Income', categories: ['Q1', 'Q2'], values: [1.5, 2], color: '#112233' },
        { name: 'Cost', categories: ['Q1', 'Q2'], values: [3, 4] },
      ],
    });
  });

  test('empty caches read the same sheet, other sheets are not read, unnamed series are numbered', () => {
    const data = sheetData([
      ['A1', 't="inlineStr"', '<is><t>Month</t></is>'],
      ['B1', 't="inlineStr"', '<is><t>Rain</t></is>'],
      ['A2', 't="inlineStr"', '<is><t>Jan</t></is>'],
      ['B2', '', '<v>7</v>'],
      ['A3', 't="inlineStr"', '<is><t>Feb</t></is>'],
      ['B3', '', '<v>9</v>'],
    ]);
    const plot = `<c:lineChart><c:ser><c:tx><c:strRef><c:f>'Sheet1'!$B$1</c:f></c:strRef></c:tx><c:cat><c:strRef><c:f>Sheet1!$A$2:$A$3</c:f></c:strRef></c:cat><c:val><c:numRef><c:f>Sheet1!$B$2:$B$3</c:f></c:numRef></c:val></c:ser>
      <c:ser><c:val><c:numRef><c:f>Other!$B$2:$B$3</c:f></c:numRef></c:val></c:ser></c:lineChart>`;
    expect(chartOf(chartXml(plot), data)).toEqual({
      type: 'line',
      title: 'Chart',
      series: [
        { name: 'Rain', categories: ['Jan', 'Feb'], values: [7, 9] },
        { name: 'Series 2', categories: [], values: [] },
      ],
    });
  });

  test('scatter series read xVal and yVal literals; series and points are capped', () => {
    const literal = (kind: 'str' | 'num', values: number[]) => `<c:${kind}Lit>${values.map((value, i) => `<c:pt idx="${i}"><c:v>${value}</c:v></c:pt>`).join('')}</c:${kind}Lit>`;
    const many = Array.from({ length: 250 }, (_, i) => i);
    const one = `<c:ser><c:xVal>${literal('num', many)}</c:xVal><c:yVal>${literal('num', many)}</c:yVal></c:ser>`;
    const chart = chartOf(chartXml(`<c:scatterChart>${one.repeat(13)}</c:scatterChart>`))!;
    expect(chart.series).toHaveLength(12);
    expect([chart.series[0]!.categories.length, chart.series[0]!.values.length, chart.series[0]!.values[199]]).toEqual([200, 200, 199]);
  });

  test('a chart whose part is missing is skipped', () => {
    const parts = sheetWithDrawing(twoCellAnchor([0, 0], [8, 15], frame('rC')), { rC: ['chart', '../charts/chart9.xml'] });
    expect(drawingsOf(xlsx(parts))).toEqual([]);
  });
});

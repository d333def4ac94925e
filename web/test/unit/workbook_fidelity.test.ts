import { describe, expect, test } from 'vitest';
import { analyseWorkbook } from '../../src/views/sheet/fidelity/analyse_workbook';
import { addressOf, type CellRange } from '../../src/views/sheet/fidelity/cell_address';
import { CellIndex } from '../../src/views/sheet/fidelity/conditional_formats';
import { cellKey } from '../../src/views/sheet/fidelity/sheet_scan';
import type { SheetModel } from '../../src/views/sheet/fidelity/fidelity_model';
import { numberColumn, sheetData, stylesXml, themeXml, xlsx } from '../support/xlsx_files';

const ACCENTS = ['4472C4', 'ED7D31', 'A5A5A5', 'FFC000', '5B9BD5', '70AD47'];

const onlySheet = (bytes: Uint8Array, mediaUrl?: (member: string) => string): SheetModel =>
  Object.values(analyseWorkbook(bytes, mediaUrl).sheets)[0]!;

const css = (text: string, property: string) => new RegExp(`(?:^|;)${property}:([^;]+)`).exec(text)?.[1];

// A workbook of one sheet whose A1 uses font 1 of `fonts`.
const fontWorkbook = (font: string, styles = '') =>
  xlsx({
    theme: themeXml(ACCENTS),
    styles: stylesXml(`${styles}<fonts count="2"><font/>${font}</fonts><cellXfs><xf/><xf fontId="1"/></cellXfs>`),
    sheets: [{ name: 'S', xml: sheetData([['A1', 's="1"', '<v>1</v>']]) }],
  });

describe('colours', () => {
  test.each([
    ['tint -0.5 halves each channel of the theme colour', '<color theme="4" tint="-0.5"/>', '', '#223962'],
    ['tint 0.4 moves 40 % towards white', '<color theme="4" tint="0.4"/>', '', '#8FAADC'],
    ['a tint past 1 is clamped to white', '<color theme="5" tint="3"/>', '', '#FFFFFF'],
    ['theme index 1 is the dark text colour', '<color theme="1"/>', '', '#000000'],
    ['an 8-digit rgb keeps its last six digits', '<color rgb="FF12ab34"/>', '', '#12AB34'],
    ['auto is black', '<color auto="1"/>', '', '#000000'],
    ['indexed 10 is red in the legacy palette', '<color indexed="10"/>', '', '#FF0000'],
    [
      'indexedColors in styles.xml override the palette',
      '<color indexed="1"/>',
      '<colors><indexedColors><rgbColor rgb="FF000000"/><rgbColor rgb="FF123456"/></indexedColors></colors>',
      '#123456',
    ],
  ])('%s', (_name, colour, styles, expected) => {
    const cell = onlySheet(fontWorkbook(`<font>${colour}</font>`, styles)).cells.A1!;
    expect(css(cell.baseCss, 'color')).toBe(expected);
  });

  test('a missing theme falls back to the standard theme colours', () => {
    const bytes = xlsx({
      styles: stylesXml('<fonts><font/><font><color theme="6"/></font></fonts><cellXfs><xf/><xf fontId="1"/></cellXfs>'),
      sheets: [{ name: 'S', xml: sheetData([['A1', 's="1"']]) }],
    });
    expect(css(onlySheet(bytes).cells.A1!.baseCss, 'color')).toBe('#A5A5A5');
  });
});

describe('cell formats', () => {
  const formatted = (xf: string, parts = '') =>
    onlySheet(
      xlsx({
        theme: themeXml(ACCENTS),
        styles: stylesXml(`${parts}<cellXfs><xf/>${xf}</cellXfs>`),
        sheets: [{ name: 'S', xml: sheetData([['B2', 's="1"', '<v>3</v>']]) }],
      }),
    ).cells.B2 ?? { baseCss: '', contentCss: '' };

  test.each([
    ['textRotation 255 writes vertically', '<xf><alignment textRotation="255"/></xf>', 'writing-mode:vertical-rl;text-orientation:mixed'],
    ['textRotation 45 turns counter-clockwise', '<xf><alignment textRotation="45"/></xf>', 'display:inline-block;transform:rotate(-45deg)'],
    ['textRotation 135 turns 45 degrees clockwise', '<xf><alignment textRotation="135"/></xf>', 'display:inline-block;transform:rotate(45deg)'],
    ['shrinkToFit keeps the content within the cell', '<xf><alignment shrinkToFit="1"/></xf>', 'display:inline-block;max-width:100%;font-size:90%'],
  ])('%s', (_name, xf, content) => {
    expect(formatted(xf).contentCss).toBe(content);
  });

  test.each([
    ['centerContinuous centres, center is middle', '<xf><alignment horizontal="centerContinuous" vertical="center"/></xf>', '', 'text-align:center;vertical-align:middle'],
    ['an indent of 2 pads 24 px', '<xf><alignment indent="2"/></xf>', '', 'padding-left:24px'],
    ['a pattern fill paints its foreground colour', '<xf fillId="1"/>', '<fills><fill/><fill><patternFill patternType="solid"><fgColor rgb="FFFF0000"/></patternFill></fill></fills>', 'background:#FF0000'],
    ['an unset pattern paints nothing', '<xf fillId="1"/>', '<fills><fill/><fill><patternFill><fgColor rgb="FFFF0000"/></patternFill></fill></fills>', ''],
    [
      'a gradient lists its stops in percent',
      '<xf fillId="1"/>',
      '<fills><fill/><fill><gradientFill degree="90"><stop position="0"><color rgb="FF000000"/></stop><stop position="1"><color theme="4"/></stop></gradientFill></fill></fills>',
      'background:linear-gradient(90deg,#000000 0%,#4472C4 100%)',
    ],
    [
      'border sides by style, the colour defaulted',
      '<xf borderId="1"/>',
      '<borders><border/><border><left style="hair"/><right style="mediumDashDot"><color rgb="FF00FF00"/></right><top style="double"/><bottom style="none"/></border></borders>',
      'border-left:0.5px dotted #B7B7B7;border-right:2px dashed #00FF00;border-top:3px double #B7B7B7',
    ],
    [
      'a cell format takes what it lacks from its parent style',
      '<xf xfId="1"/>',
      '<fonts><font/><font><b/><i/><u/><strike/><sz val="14"/><name val="Arial"/></font></fonts><cellStyleXfs><xf/><xf fontId="1"/></cellStyleXfs>',
      'font-weight:600;font-style:italic;text-decoration:underline line-through;font-size:14pt;font-family:"Arial","PingFang SC","Microsoft YaHei",sans-serif',
    ],
    [
      'a font name cannot break out of its quotes',
      '<xf fontId="1"/>',
      '<fonts><font/><font><name val="X&quot;;}body{color:red"/></font></fonts>',
      'font-family:"Xbodycolor:red","PingFang SC","Microsoft YaHei",sans-serif',
    ],
  ])('%s', (_name, xf, parts, base) => {
    expect(formatted(xf, parts).baseCss).toBe(base);
  });
});

describe('the active sheet', () => {
  const named = (names: string[], activeTab?: number) =>
    analyseWorkbook(xlsx({ activeTab, sheets: names.map((name) => ({ name, xml: '<sheetData/>' })) })).activeSheetName;

  test.each([
    ['the workbook view names it by position', ['A', 'B', 'C'], 1, 'B'],
    ['a sheet named like a number keeps its position', ['Sales', '2024'], 0, 'Sales'],
    ['a position past the sheets falls back to the first', ['A', 'B'], 7, 'A'],
  ])('%s', (_name, names, activeTab, expected) => {
    expect(named(names, activeTab)).toBe(expected);
  });
});

describe('sheet layout', () => {
  test('view, pane, default sizes, columns and rows', () => {
    const sheet = onlySheet(
      xlsx({
        sheets: [
          {
            name: 'S',
            state: 'veryHidden',
            xml: `<sheetPr><tabColor rgb="FF00B050"/></sheetPr>
              <sheetViews><sheetView showGridLines="0" rightToLeft="1"><pane xSplit="2" ySplit="3" state="frozen"/></sheetView></sheetViews>
              <sheetFormatPr defaultColWidth="2" defaultRowHeight="6"/>
              <cols><col min="2" max="3" width="10" hidden="1" outlineLevel="1"/><col min="20000" max="20001" width="0"/></cols>
              <sheetData><row r="4" ht="30" hidden="1" outlineLevel="2" collapsed="1"><c r="A4"/></row></sheetData>`,
          },
        ],
      }),
    );
    expect(sheet).toMatchObject({
      visibility: 'veryHidden',
      tabColor: '#00B050',
      showGridLines: false,
      rightToLeft: true,
      freeze: { topRows: 3, leftCols: 2 },
      defaultColWidthPx: 24,
      defaultRowHeightPx: 12,
      columns: [
        { min: 1, max: 2, widthPx: 74.5, hidden: true, outlineLevel: 1 },
        { min: 16_383, max: 16_383, widthPx: 1, hidden: false, outlineLevel: 0 },
      ],
      rows: { 3: { heightPx: 40, hidden: true, outlineLevel: 2, collapsed: true } },
    });
  });

  test('a split pane that is not frozen freezes nothing', () => {
    const sheet = onlySheet(xlsx({ sheets: [{ name: 'S', xml: '<sheetViews><sheetView><pane xSplit="2" ySplit="3"/></sheetView></sheetViews><sheetData/>' }] }));
    expect(sheet.freeze).toEqual({ topRows: 0, leftCols: 0 });
    expect(sheet.showGridLines).toBe(true);
  });

  test('the filter header and validated cells are marked', () => {
    const sheet = onlySheet(
      xlsx({
        sheets: [
          {
            name: 'S',
            xml: `<sheetData/><autoFilter ref="A1:B9"/>
              <dataValidations count="1"><dataValidation type="list" sqref="C2:C3 E5"><formula1>"a,b"</formula1></dataValidation></dataValidations>`,
          },
        ],
      }),
    );
    expect(Object.entries(sheet.cells).map(([address, cell]) => [address, cell.classes.join(' '), cell.title])).toEqual([
      ['A1', 'has-filter', ''],
      ['B1', 'has-filter', ''],
      ['C2', 'has-validation', 'Validation: "a,b"'],
      ['C3', 'has-validation', 'Validation: "a,b"'],
      ['E5', 'has-validation', 'Validation: "a,b"'],
    ]);
  });
});

describe('tables', () => {
  const tableWorkbook = (styleInfo: string, styles = '') =>
    onlySheet(
      xlsx({
        theme: themeXml(ACCENTS),
        styles: stylesXml(styles),
        sheets: [{ name: 'S', xml: '<sheetData/><tableParts count="1"><tablePart r:id="rT"/></tableParts>', relationships: { rT: ['table', '../tables/table1.xml'] } }],
        members: {
          'xl/tables/table1.xml': `<table xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" ref="A1:B5"><tableStyleInfo ${styleInfo}/></table>`,
        },
      }),
    ).cells;

  test('TableStyleMedium9 heads the table in accent 3 with white text', () => {
    const cells = tableWorkbook('name="TableStyleMedium9" showRowStripes="1"');
    expect(cells.A1!.tableCss).toBe('font-weight:600;background:#A5A5A5;color:#FFFFFF');
    expect(cells.A3!.tableCss).toBe('background:#F2F2F2');
    expect(cells.A2?.tableCss ?? '').toBe('');
  });

  test.each([
    ['a light style underlines its header in the accent', 'name="TableStyleLight1"', 'A1', 'font-weight:600;border-bottom:2px solid #4472C4;color:#4472C4'],
    ['a dark style darkens the accent by a quarter', 'name="TableStyleDark2"', 'A1', 'font-weight:600;background:#B25E25;color:#FFFFFF'],
    ['without row stripes no row is banded', 'name="TableStyleMedium2" showRowStripes="0"', 'A3', ''],
    ['the first column is bold when shown', 'name="TableStyleMedium2" showRowStripes="0" showFirstColumn="1"', 'A2', 'font-weight:600'],
    [
      'the last row has an accent rule when the last column is shown',
      'name="TableStyleMedium2" showRowStripes="0" showLastColumn="1"',
      'A5',
      'border-top:2px solid #ED7D31;font-weight:600',
    ],
  ])('%s', (_name, info, address, expected) => {
    expect(tableWorkbook(info)[address]?.tableCss ?? '').toBe(expected);
  });

  test('a custom style applies the differential formats of its elements', () => {
    const styles = `<dxfs count="3"><dxf><font><b/></font></dxf><dxf><fill><patternFill><bgColor rgb="FFFFFF00"/></patternFill></fill></dxf><dxf><font><i/></font></dxf></dxfs>
      <tableStyles count="1"><tableStyle name="Mine"><tableStyleElement type="headerRow" dxfId="0"/><tableStyleElement type="firstRowStripe" dxfId="1"/><tableStyleElement type="totalRow" dxfId="2"/></tableStyle></tableStyles>`;
    const cells = tableWorkbook('name="Mine"', styles);
    expect([cells.A1, cells.A2, cells.A3, cells.B5].map((cell) => cell?.tableCss ?? '')).toEqual([
      'font-weight:600',
      'background:#FFFF00',
      '',
      'font-style:italic',
    ]);
  });
});

describe('conditional formats', () => {
  const DXFS = '<dxfs><dxf><fill><patternFill><bgColor rgb="FFFFC7CE"/></patternFill></fill></dxf><dxf><font><b/></font></dxf></dxfs>';
  const ruled = (data: string, rules: string, sqref = 'A1:A20') =>
    onlySheet(
      xlsx({
        theme: themeXml(ACCENTS),
        styles: stylesXml(`<cellXfs><xf/><xf/></cellXfs>${DXFS}`),
        sheets: [{ name: 'S', xml: `${data}<conditionalFormatting sqref="${sqref}">${rules}</conditionalFormatting>` }],
      }),
    ).cells;
  const painted = (cells: Record<string, { conditionalCss: string }>) =>
    Object.fromEntries(Object.entries(cells).map(([address, cell]) => [address, cell.conditionalCss]));

  test('a colour scale over equal values paints the middle colour', () => {
    const scale = '<cfRule type="colorScale" priority="1"><colorScale><cfvo type="min"/><cfvo type="percentile" val="50"/><cfvo type="max"/><color rgb="FFF8696B"/><color rgb="FFFFEB84"/><color rgb="FF63BE7B"/></colorScale></cfRule>';
    expect(painted(ruled(numberColumn('A', [7, 7, 7]), scale))).toEqual({ A1: 'background:#FFEB84', A2: 'background:#FFEB84', A3: 'background:#FFEB84' });
  });

  test('a two-colour scale interpolates between its ends', () => {
    const scale = '<cfRule type="colorScale" priority="1"><colorScale><cfvo type="min"/><cfvo type="max"/><color rgb="FF000000"/><color rgb="FFFFFFFF"/></colorScale></cfRule>';
    expect(painted(ruled(numberColumn('A', [0, 5, 10]), scale))).toEqual({ A1: 'background:#000000', A2: 'background:#808080', A3: 'background:#FFFFFF' });
  });

  test('blank styled cells count as 0 for cellIs', () => {
    const data = sheetData([['A1', 's="1"'], ['A2', '', '<v>5</v>'], ['A3', 's="1"', '<v></v>']]);
    const rule = '<cfRule type="cellIs" dxfId="0" priority="1" operator="lessThan"><formula>1</formula></cfRule>';
    expect(painted(ruled(data, rule))).toEqual({ A1: 'background:#FFC7CE', A3: 'background:#FFC7CE' });
  });

  test.each([
    ['between includes both ends', '<cfRule type="cellIs" dxfId="0" priority="1" operator="between"><formula>2</formula><formula>3</formula></cfRule>', ['A2', 'A3']],
    ['notEqual', '<cfRule type="cellIs" dxfId="0" priority="1" operator="notEqual"><formula>2</formula></cfRule>', ['A1', 'A3', 'A4']],
    ['a text formula never matches a numeric comparison', '<cfRule type="cellIs" dxfId="0" priority="1" operator="equal"><formula>"2"</formula></cfRule>', []],
    ['aboveAverage', '<cfRule type="aboveAverage" dxfId="0" priority="1"/>', ['A3', 'A4']],
    ['below average', '<cfRule type="aboveAverage" aboveAverage="0" dxfId="0" priority="1"/>', ['A1', 'A2']],
    ['top 2', '<cfRule type="top10" rank="2" dxfId="0" priority="1"/>', ['A3', 'A4']],
    ['bottom 50 percent', '<cfRule type="top10" rank="50" percent="1" bottom="1" dxfId="0" priority="1"/>', ['A1', 'A2']],
    ['top 10 percent of four keeps the largest one', '<cfRule type="top10" rank="10" percent="1" dxfId="0" priority="1"/>', ['A4']],
  ])('%s', (_name, rule, matched) => {
    const cells = ruled(numberColumn('A', [1, 2, 3, 4]), rule);
    expect(Object.keys(cells).filter((address) => cells[address]!.conditionalCss)).toEqual(matched);
  });

  test.each([
    ['containsText ignores case', '<cfRule type="containsText" text="APP" dxfId="0" priority="1"/>', ['A1', 'A3']],
    ['notContainsText', '<cfRule type="notContainsText" text="app" dxfId="0" priority="1"/>', ['A2']],
    ['beginsWith', '<cfRule type="beginsWith" text="pe" dxfId="0" priority="1"/>', ['A2']],
    ['endsWith', '<cfRule type="endsWith" text="le" dxfId="0" priority="1"/>', ['A1', 'A3']],
    ['duplicateValues', '<cfRule type="duplicateValues" dxfId="0" priority="1"/>', ['A1', 'A3']],
    ['uniqueValues', '<cfRule type="uniqueValues" dxfId="0" priority="1"/>', ['A2']],
  ])('%s', (_name, rule, matched) => {
    const cells = ruled(sheetData([['A1', 't="inlineStr"', '<is><t>apple</t></is>'], ['A2', 't="str"', '<v>pear</v>'], ['A3', 't="inlineStr"', '<is><t>apple</t></is>']]), rule);
    expect(Object.keys(cells).filter((address) => cells[address]!.conditionalCss)).toEqual(matched);
  });

  test('rules run by priority and a stopping rule shields its cells from later ones', () => {
    const rules = `<cfRule type="cellIs" dxfId="1" priority="2" operator="greaterThan"><formula>0</formula></cfRule>
      <cfRule type="cellIs" dxfId="0" priority="1" operator="greaterThan" stopIfTrue="1"><formula>2</formula></cfRule>`;
    expect(painted(ruled(numberColumn('A', [1, 3]), rules))).toEqual({ A1: 'font-weight:600', A2: 'background:#FFC7CE' });
  });

  test('a match styles the content as well as the cell', () => {
    const cell = ruled(numberColumn('A', [1]), '<cfRule type="cellIs" dxfId="1" priority="1" operator="equal"><formula>1</formula></cfRule>').A1!;
    expect(cell.contentCss).toBe('font-weight:600');
  });

  test('a data bar over negative values starts at the smallest value', () => {
    const bar = '<cfRule type="dataBar" priority="1"><dataBar><cfvo type="min"/><cfvo type="max"/><color rgb="FF638EC6"/></dataBar></cfRule>';
    const lengths = Object.values(ruled(numberColumn('A', [-5, 0, 5]), bar)).map((cell) => /(\d+(?:\.\d+)?)%,transparent/.exec(cell.conditionalCss)?.[1]);
    expect(lengths).toEqual(['0', '50', '100']);
    expect(ruled(numberColumn('A', [2]), bar).A1!.conditionalCss).toContain('rgba(99,142,198,0.4) 100%');
  });

  test('a data bar over positive values measures from zero, in accent 1 by default', () => {
    const cells = ruled(numberColumn('A', [5, 10]), '<cfRule type="dataBar" priority="1"><dataBar/></cfRule>');
    expect(cells.A1!.conditionalCss).toBe('background-image:linear-gradient(90deg,rgba(68,114,196,0.4) 0%,rgba(68,114,196,0.4) 50%,transparent 50%)');
  });

  test('icons change at a third and two thirds of the range', () => {
    const cells = ruled(numberColumn('A', [0, 32, 33, 50, 66, 67, 100]), '<cfRule type="iconSet" priority="1"><iconSet><cfvo type="percent" val="0"/></iconSet></cfRule>');
    expect(Object.values(cells).map((cell) => cell.icon)).toEqual(['▼', '▼', '▼', '●', '●', '▲', '▲']);
    expect(cells.A1!.classes).toEqual(['has-cf-icon']);
  });

  test('a rule over the whole sheet visits only the cells that exist', { timeout: 5_000 }, () => {
    const cells = ruled(numberColumn('A', [1, 2]), '<cfRule type="cellIs" dxfId="0" priority="1" operator="greaterThan"><formula>1</formula></cfRule>', 'A1:XFD1048576');
    expect(Object.keys(cells).filter((address) => cells[address]!.conditionalCss)).toEqual(['A2']);
  });
});

describe('ranges over the cells that exist', () => {
  const index = new CellIndex(new Map(Array.from({ length: 15 }, (_, i) => {
    const cell = { row: Math.floor(i / 5), col: i % 5, style: undefined, value: i };
    return [cellKey(cell.row, cell.col), cell] as const;
  })));
  const addresses = (range: CellRange, limit?: number) => index.within(range, limit).map((cell) => addressOf(cell.row, cell.col));

  test.each([
    ['one column of every row', { top: 0, left: 1, bottom: 2, right: 1 }, undefined, ['B1', 'B2', 'B3']],
    ['a block inside', { top: 1, left: 2, bottom: 2, right: 3 }, undefined, ['C2', 'D2', 'C3', 'D3']],
    ['past the cells', { top: 5, left: 0, bottom: 9, right: 4 }, undefined, []],
    ['cut after the limit, in row order', { top: 0, left: 0, bottom: 2, right: 4 }, 7, ['A1', 'B1', 'C1', 'D1', 'E1', 'A2', 'B2']],
    ['the limit counts only cells of the range', { top: 0, left: 4, bottom: 2, right: 4 }, 3, ['E1', 'E2', 'E3']],
  ])('%s', (_name, range, limit, expected) => {
    expect(addresses(range, limit)).toEqual(expected);
  });
});

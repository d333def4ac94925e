import { describe, expect, test } from 'vitest';
import { readViewWorkbook } from '../../src/workers/sheet/hardened_workbook';
import { packageHasCellFills } from '../../src/workers/sheet/package_cell_fills';
import { stylesXml, xlsx } from '../support/xlsx_files';

const STYLES_TYPE = 'application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml';
const override = (part: string, type: string) => `<Override PartName="/${part}" ContentType="${type}"/>`;
const contentTypes = (overrides: string) =>
  `<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">${overrides}</Types>`;
const FILLS = '<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>';
const CELL_XFS = '<cellXfs count="2"><xf fillId="0"/><xf fillId="0"/></cellXfs>';
const SHEET = { name: 'Sheet1', xml: '<sheetData><row r="1"><c r="A1" s="1"><v>7</v></c><c r="B1"><v>8</v></c></row></sheetData>' };

function workbook(types: string | null, styles: string | null, part = 'xl/styles.xml'): Uint8Array {
  const members: Record<string, string> = {};
  if (types !== null) members['[Content_Types].xml'] = contentTypes(types);
  if (styles !== null) members[part] = styles;
  return xlsx({ sheets: [SHEET], ...(styles !== null && part === 'xl/styles.xml' ? { styles } : {}), members });
}

describe('cell fills in a workbook package', () => {
  test.each([
    ['no styles part', workbook('', null), false],
    ['a styles part the content types do not declare', workbook('', stylesXml(FILLS + CELL_XFS)), false],
    ['a declared styles part without fills', workbook(override('xl/styles.xml', STYLES_TYPE), stylesXml(CELL_XFS)), false],
    ['a declared styles part with an empty fills list', workbook(override('xl/styles.xml', STYLES_TYPE), stylesXml('<fills count="0"/>' + CELL_XFS)), false],
    ['a declared styles part with fills', workbook(override('xl/styles.xml', STYLES_TYPE), stylesXml(FILLS + CELL_XFS)), true],
    ['fills with a namespace prefix', workbook(override('xl/styles.xml', STYLES_TYPE), `<x:styleSheet xmlns:x="urn:x"><x:fills count="1"><x:fill/></x:fills></x:styleSheet>`), true],
    ['a styles part under another name', workbook(override('xl/theStyles.xml', STYLES_TYPE), stylesXml(FILLS + CELL_XFS), 'xl/theStyles.xml'), true],
    ['the declared part missing from the package', workbook(override('xl/gone.xml', STYLES_TYPE), null), false],
  ])('%s', (_name, bytes, expected) => {
    expect(packageHasCellFills(bytes)).toBe(expected);
  });

  test.each([
    ['without styles, values only', workbook('', null), undefined],
    ['with fills, the cell keeps its fill', workbook(override('xl/styles.xml', STYLES_TYPE), stylesXml(FILLS + CELL_XFS)), { patternType: 'none' }],
  ])('the view reads a workbook %s', (_name, bytes, fill) => {
    const sheet = readViewWorkbook(bytes, false).Sheets.Sheet1!;
    expect([sheet.A1?.v, sheet.B1?.v]).toEqual([7, 8]);
    expect(sheet.A1?.s).toEqual(fill);
  });
});

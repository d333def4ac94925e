import { strFromU8, unzipSync, zipSync } from 'fflate';
import { describe, expect, test } from 'vitest';
import { patchWorkbookPackage, type CellEdit } from '../../src/views/sheet/sheet_package_patch';
import { PATCH_LIMITS } from '../../src/views/sheet/workbook_package_members';
import { NOT_A_PACKAGE } from '../../src/workers/office_zip_guard';
import { xlsx, xlsxMembers, type XlsxParts } from '../support/xlsx_files';

const CHAIN_TYPE = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain';

const book = (sheetXml: string, extra: Partial<XlsxParts> = {}) => xlsx({ sheets: [{ name: 'Data', xml: sheetXml }], ...extra });

// A workbook with a calculation chain wired in as a writer leaves it.
function withCalcChain(sheetXml: string): Uint8Array {
  const members = xlsxMembers({ sheets: [{ name: 'Data', xml: sheetXml }] });
  const text = (name: string) => strFromU8(members[name]!);
  const encode = (value: string) => new TextEncoder().encode(value);
  members['xl/calcChain.xml'] = encode('<calcChain><c r="B1" i="1"/></calcChain>');
  members['xl/_rels/workbook.xml.rels'] = encode(
    text('xl/_rels/workbook.xml.rels').replace('</Relationships>', `<Relationship Id="rIdC" Type="${CHAIN_TYPE}" Target="calcChain.xml"/></Relationships>`),
  );
  members['[Content_Types].xml'] = encode(
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Override PartName="/xl/calcChain.xml" ContentType="x"/><Default Extension="xml" ContentType="y"/></Types>',
  );
  return zipSync(members);
}

const edit = (address: string, value: number | string, sheetName = 'Data'): CellEdit => ({
  sheetName,
  address,
  value,
  kind: typeof value === 'number' ? 'n' : 's',
});

function members(bytes: Uint8Array): Record<string, string> {
  return Object.fromEntries(Object.entries(unzipSync(bytes)).map(([name, data]) => [name, strFromU8(data)]));
}

const sheetData = (bytes: Uint8Array) => /<sheetData[\s\S]*<\/sheetData>|<sheetData\/>/.exec(members(bytes)['xl/worksheets/sheet1.xml']!)![0];

function patched(bytes: Uint8Array, edits: CellEdit[]): Uint8Array {
  const result = patchWorkbookPackage(bytes, edits);
  if (!result.ok) throw new Error(result.reason);
  expect(result.applied).toBe(edits.length);
  return result.bytes;
}

describe('cells and rows are written in order', () => {
  test.each([
    [
      'a value replaced in place, style kept, type dropped',
      '<sheetData><row r="1"><c r="A1" s="3" t="s"><v>0</v></c></row></sheetData>',
      [edit('A1', 5)],
      '<sheetData><row r="1"><c r="A1" s="3"><v>5</v></c></row></sheetData>',
    ],
    [
      'a cell inserted between two others',
      '<sheetData><row r="2"><c r="A2"><v>1</v></c><c r="C2"><v>3</v></c></row></sheetData>',
      [edit('B2', 'x')],
      '<sheetData><row r="2"><c r="A2"><v>1</v></c><c r="B2" t="inlineStr"><is><t>x</t></is></c><c r="C2"><v>3</v></c></row></sheetData>',
    ],
    [
      'a cell after the last of its row, a row between rows and one at the end',
      '<sheetData><row r="1"><c r="A1"><v>1</v></c></row><row r="5"><c r="A5"><v>5</v></c></row></sheetData>',
      [edit('C1', 2), edit('B3', 'mid'), edit('A9', 9)],
      '<sheetData><row r="1"><c r="A1"><v>1</v></c><c r="C1"><v>2</v></c></row><row r="3"><c r="B3" t="inlineStr"><is><t>mid</t></is></c></row>' +
        '<row r="5"><c r="A5"><v>5</v></c></row><row r="9"><c r="A9"><v>9</v></c></row></sheetData>',
    ],
    ['an empty sheetData', '<sheetData/>', [edit('B2', 1), edit('A2', 0)], '<sheetData><row r="2"><c r="A2"><v>0</v></c><c r="B2"><v>1</v></c></row></sheetData>'],
    [
      'a self-closing row and cell',
      '<sheetData><row r="4" ht="20"/><row r="6"><c r="D6" s="1"/></row></sheetData>',
      [edit('A4', 1), edit('D6', 2)],
      '<sheetData><row r="4" ht="20"><c r="A4"><v>1</v></c></row><row r="6"><c r="D6" s="1"><v>2</v></c></row></sheetData>',
    ],
    [
      'rows and cells without r, numbered by position',
      '<sheetData><row><c><v>1</v></c><c><v>2</v></c></row><row><c><v>3</v></c></row></sheetData>',
      [edit('B1', 20), edit('A2', 30)],
      '<sheetData><row><c><v>1</v></c><c><v>20</v></c></row><row><c><v>30</v></c></row></sheetData>',
    ],
    [
      'text escaped, white space kept, a comment-like child kept after the value',
      '<sheetData><row r="1"><c r="A1"><f>1+1</f><v>2</v><extLst><ext/></extLst></c></row></sheetData>',
      [edit('A1', ' a<b & "c"\n')],
      '<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t xml:space="preserve"> a&lt;b &amp; "c"\n</t></is><extLst><ext/></extLst></c></row></sheetData>',
    ],
  ])('%s', (_, xml, edits, expected) => {
    expect(sheetData(patched(book(xml), edits))).toBe(expected);
  });

  test('a prefixed sheet gets prefixed new elements', () => {
    const members = xlsxMembers({ sheets: [{ name: 'Data', xml: '' }] });
    members['xl/worksheets/sheet1.xml'] = new TextEncoder().encode(
      '<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData><x:row r="1"><x:c r="A1"><x:v>1</x:v></x:c></x:row></x:sheetData></x:worksheet>',
    );
    const out = patchWorkbookPackage(zipSync(members), [edit('A1', 'a'), edit('A2', 2)]);
    expect(out.ok && strFromU8(unzipSync(out.bytes)['xl/worksheets/sheet1.xml']!)).toContain(
      '<x:row r="1"><x:c r="A1" t="inlineStr"><x:is><x:t>a</x:t></x:is></x:c></x:row><x:row r="2"><x:c r="A2"><x:v>2</x:v></x:c></x:row></x:sheetData>',
    );
  });
});

describe('the workbook part', () => {
  test('a formula edit drops the calculation chain: part, relationship and override', () => {
    const out = members(patched(withCalcChain('<sheetData><row r="1"><c r="B1"><f>A1*2</f><v>4</v></c></row></sheetData>'), [edit('B1', 7)]));
    expect(out['xl/calcChain.xml']).toBeUndefined();
    expect(out['xl/_rels/workbook.xml.rels']).not.toContain('calcChain');
    expect(out['xl/_rels/workbook.xml.rels']).toContain('worksheets/sheet1.xml');
    expect(out['[Content_Types].xml']).not.toContain('calcChain');
    expect(out['[Content_Types].xml']).toContain('Default Extension="xml"');
  });

  test('a value edit keeps the chain and asks for recalculation on open', () => {
    const out = members(patched(withCalcChain('<sheetData><row r="1"><c r="A1"><v>2</v></c><c r="B1"><f>A1*2</f><v>4</v></c></row></sheetData>'), [edit('A1', 7)]));
    expect(out['xl/calcChain.xml']).toBeDefined();
    expect(out['xl/workbook.xml']).toMatch(/<calcPr fullCalcOnLoad="1"\/><\/workbook>$/);
  });

  test('an existing calcPr gains the flag and keeps its attributes', () => {
    const bytes = xlsx({ sheets: [{ name: 'Data', xml: '<sheetData/>' }], members: {} });
    const parts = unzipSync(bytes);
    parts['xl/workbook.xml'] = new TextEncoder().encode(
      strFromU8(parts['xl/workbook.xml']!).replace('</sheets>', '</sheets><calcPr calcId="191029" fullCalcOnLoad="0"/><extLst/>'),
    );
    expect(members(patched(zipSync(parts), [edit('A1', 1)]))['xl/workbook.xml']).toContain('<calcPr calcId="191029" fullCalcOnLoad="1"/><extLst/>');
  });

  test('members that were not edited keep their bytes', () => {
    const original = book('<sheetData/>', { members: { 'xl/media/image1.png': new Uint8Array([137, 80, 78, 71, 1, 2, 3]), 'docProps/app.xml': '<Properties/>' } });
    const before = unzipSync(original);
    const after = unzipSync(patched(original, [edit('A1', 1)]));
    expect(Object.keys(after)).toEqual(Object.keys(before));
    for (const name of ['xl/media/image1.png', 'docProps/app.xml', 'xl/_rels/workbook.xml.rels']) expect(after[name]).toEqual(before[name]);
  });

  test('no edits give a copy of the package', () => {
    const original = book('<sheetData/>');
    const result = patchWorkbookPackage(original, []);
    expect(result.ok && result.bytes).toEqual(original);
  });
});

describe('failures leave the package as it was', () => {
  const plain = book('<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData>');
  test.each([
    ['a shared formula', book('<sheetData><row r="1"><c r="A1"><f t="shared" ref="A1:A2" si="0">B1</f><v>1</v></c></row></sheetData>'), [edit('A2', 1), edit('A1', 2)], 'part of a shared or array formula'],
    ['an array formula', book('<sheetData><row r="1"><c r="A1"><f t="array" ref="A1">B1:C1</f></c></row></sheetData>'), [edit('A1', 2)], 'part of a shared or array formula'],
    ['32,768 characters', plain, [edit('A1', 'x'.repeat(32_768))], 'longer than 32767'],
    ['a control character', plain, [edit('A1', 'a\u0001b')], 'characters XML cannot store'],
    ['XFD1048577', plain, [edit('XFD1048577', 1)], 'outside the sheet'],
    ['XFE1', plain, [edit('XFE1', 1)], 'outside the sheet'],
    ['a lower-case address', plain, [edit('a1', 1)], 'outside the sheet'],
    ['an infinite number', plain, [{ ...edit('A1', 1), value: Infinity }], 'no finite number'],
    ['a sheet without a part', plain, [edit('A1', 1, 'Missing')], 'sheet Missing has no part'],
    ['the same cell twice', plain, [edit('A1', 1), edit('A1', 2)], 'edited twice'],
    ['100,001 edits', plain, Array.from({ length: 100_001 }, (_, i) => edit(`A${i + 1}`, i)), 'too many cell edits for one package patch'],
    ['rows out of order', book('<sheetData><row r="3"/><row r="2"/></sheetData>'), [edit('A5', 1)], 'rows are out of order'],
    ['no workbook part', zipSync({ 'a.txt': new Uint8Array(1) }), [edit('A1', 1)], 'not an editable OOXML workbook'],
    ['not a ZIP', new Uint8Array([1, 2, 3, 4]), [edit('A1', 1)], NOT_A_PACKAGE],
  ])('%s', (_, bytes, edits, reason) => {
    const result = patchWorkbookPackage(bytes, edits);
    expect(result).toMatchObject({ ok: false, failed: edits.length });
    expect(!result.ok && result.reason).toContain(reason);
  });

  test.each([
    ['a package above the size limit', { package: 100 }, 'workbook package is too large for safe patching'],
    ['too many members', { entries: 3 }, 'workbook package has too many entries'],
    ['a member expanding past its limit', { member: 50 }, 'workbook package expands beyond the safe limit'],
    ['all members expanding past the budget', { total: 400 }, 'workbook package expands beyond the safe limit'],
  ])('%s', (_, limits, reason) => {
    const result = patchWorkbookPackage(plain, [edit('A1', 2)], { ...PATCH_LIMITS, ...limits });
    expect(result).toEqual({ ok: false, failed: 1, reason });
  });
});

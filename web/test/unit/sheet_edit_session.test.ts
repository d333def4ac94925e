import * as CFB from 'cfb';
import { strFromU8, unzipSync } from 'fflate';
import { describe, expect, test } from 'vitest';
import { WorkbookWriteRefusal } from '../../src/documents/office_edits';
import { SheetEditSession, type BookType } from '../../src/views/sheet/sheet_edit_session';
import type { CellEdit } from '../../src/views/sheet/sheet_package_patch';
import { xlsWriteLoss } from '../../src/views/sheet/xls_write_safety';
import { xlsx } from '../support/xlsx_files';

const WRITTEN = new Uint8Array([9, 9, 9]);

function session(original: Uint8Array, sourceExtension: string) {
  const writes: BookType[] = [];
  const edits = new SheetEditSession({
    original,
    readOriginal: async () => original,
    sourceExtension,
    writeWorkbook: async (type) => {
      writes.push(type);
      return WRITTEN.slice();
    },
    refusalText: (reason) => `refused (${reason})`,
    log: () => undefined,
  });
  return { edits, writes };
}

const edit = (address: string, value: number | string): CellEdit => ({ sheetName: 'Data', address, value, kind: typeof value === 'number' ? 'n' : 's' });
const plainBook = () => xlsx({ sheets: [{ name: 'Data', xml: '<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData>' }] });
const sharedBook = () =>
  xlsx({ sheets: [{ name: 'Data', xml: '<sheetData><row r="1"><c r="A1"><f t="shared" ref="A1:A2" si="0">B1</f><v>1</v></c></row></sheetData>' }] });

// A legacy workbook: a workbook stream of the given BIFF records ([id, body length]) and more streams.
function xls(records: Array<[number, number]>, streams: string[] = []): Uint8Array {
  const container = CFB.utils.cfb_new();
  const body = records.flatMap(([id, length]) => [id & 0xff, id >> 8, length & 0xff, length >> 8, ...new Array<number>(length).fill(0)]);
  CFB.utils.cfb_add(container, 'Workbook', Uint8Array.from(body));
  for (const name of streams) CFB.utils.cfb_add(container, name, new Uint8Array([1]));
  return new Uint8Array(CFB.write(container, { type: 'array' }) as ArrayLike<number>);
}
const BOF_WORKSHEET: [number, number] = [0x0809, 16];

describe('in-place saves', () => {
  test('an unedited save gives the original bytes', async () => {
    const original = plainBook();
    const { edits, writes } = session(original, 'xlsx');
    expect(await edits.getXlsxBytes('xlsx', false)).toEqual(original);
    expect(writes).toEqual([]);
  });

  test('edits are patched into the package and adopted once the save is confirmed', async () => {
    const { edits, writes } = session(plainBook(), 'xlsx');
    edits.record(edit('A1', 'new'));
    const bytes = await edits.getXlsxBytes('xlsx', false);
    expect(strFromU8(unzipSync(bytes)['xl/worksheets/sheet1.xml']!)).toContain('<is><t>new</t></is>');
    expect(writes).toEqual([]);
    expect(edits.acceptSavedBytes(bytes.slice())).toBe(false);
    expect(edits.editCount).toBe(1);
    expect(edits.acceptSavedBytes(bytes)).toBe(true);
    expect(edits.editCount).toBe(0);
    expect(edits.getOriginalBytes()).toEqual(bytes);
  });

  test('an edit made while the save was written stays pending', async () => {
    const { edits } = session(plainBook(), 'xlsx');
    edits.record(edit('A1', 1));
    const bytes = await edits.getXlsxBytes('xlsx', false);
    edits.record(edit('A1', 2));
    expect(edits.acceptSavedBytes(bytes)).toBe(true);
    expect(edits.editCount).toBe(1);
  });

  test('a shared-formula edit refuses the save with the reason and keeps the edits and the base', async () => {
    const original = sharedBook();
    const { edits, writes } = session(original, 'xlsx');
    edits.record(edit('A1', 5));
    const failure = await edits.getXlsxBytes('xlsx', false).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(WorkbookWriteRefusal);
    expect((failure as Error).message).toBe('refused (cell A1 is part of a shared or array formula)');
    expect(writes).toEqual([]);
    expect(edits.editCount).toBe(1);
    expect(edits.getOriginalBytes()).toEqual(original);
  });

  test('a copy of the same workbook may be written in full when the patch fails', async () => {
    const { edits, writes } = session(sharedBook(), 'xlsx');
    edits.record(edit('A1', 5));
    expect(await edits.getXlsxBytes('xlsx', false, true)).toEqual(WRITTEN);
    expect(writes).toEqual(['xlsx']);
  });

  test('rebaselining adopts the bytes at once', async () => {
    const { edits } = session(plainBook(), 'xlsx');
    edits.record(edit('B2', 3));
    const bytes = await edits.getXlsxBytes('xlsx');
    expect(edits.editCount).toBe(0);
    expect(edits.getOriginalBytes()).toEqual(bytes);
  });
});

describe('conversions', () => {
  test('save-as .xls converts without touching the pending save', async () => {
    const { edits, writes } = session(plainBook(), 'xlsx');
    edits.record(edit('A1', 1));
    const pending = await edits.getXlsxBytes('xlsx', false);
    expect(await edits.getXlsxBytes('xls', false)).toEqual(WRITTEN);
    expect(writes).toEqual(['xls']);
    expect(edits.editCount).toBe(1);
    expect(edits.acceptSavedBytes(pending)).toBe(true);
  });

  test('an unknown type means xlsx', async () => {
    const { edits, writes } = session(xls([BOF_WORKSHEET]), 'xls');
    await edits.getXlsxBytes('csv', false);
    expect(writes).toEqual(['xlsx']);
  });
});

describe('legacy workbooks', () => {
  test.each([
    ['cells only', xls([BOF_WORKSHEET, [0x0203, 14]], ['\u0005SummaryInformation']), null],
    ['a drawing', xls([BOF_WORKSHEET, [0x00ec, 8]]), 'drawings'],
    ['a picture', xls([BOF_WORKSHEET, [0x007f, 8]]), 'pictures'],
    ['a macro storage', xls([BOF_WORKSHEET], ['_VBA_PROJECT_CUR/VBA/dir']), 'stream "dir"'],
    ['not a compound file', new Uint8Array([1, 2, 3]), 'the legacy workbook could not be read'],
  ])('%s', (_, bytes, loss) => {
    expect(xlsWriteLoss(bytes)).toBe(loss);
  });

  test('a chart sheet is a loss', () => {
    const container = CFB.utils.cfb_new();
    CFB.utils.cfb_add(container, 'Workbook', Uint8Array.from([0x09, 0x08, 4, 0, 0, 6, 0x20, 0]));
    expect(xlsWriteLoss(new Uint8Array(CFB.write(container, { type: 'array' }) as ArrayLike<number>))).toBe('charts');
  });

  test('an in-place save that would drop a drawing is refused; a copy is written', async () => {
    const { edits, writes } = session(xls([BOF_WORKSHEET, [0x00ec, 8]]), 'xls');
    edits.record(edit('A1', 1));
    await expect(edits.getXlsxBytes('xls', false)).rejects.toThrow('refused (drawings)');
    expect(await edits.getXlsxBytes('xls', false, true)).toEqual(WRITTEN);
    expect(writes).toEqual(['xls']);
  });

  test('an in-place save of plain cells is written in full', async () => {
    const { edits, writes } = session(xls([BOF_WORKSHEET]), 'xls');
    edits.record(edit('A1', 1));
    expect(await edits.getXlsxBytes('xls', false)).toEqual(WRITTEN);
    expect(writes).toEqual(['xls']);
  });
});

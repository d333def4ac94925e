import * as CFB from 'cfb';
import { describe, expect, test } from 'vitest';
import * as XLSX from 'xlsx-js-style';
import { readViewWorkbook } from '../../src/workers/sheet/hardened_workbook';
import { xlsFrozenPanes } from '../../src/workers/sheet/xls_frozen_panes';

const record = (type: number, body: number[] = []) => [type & 0xff, type >> 8, body.length & 0xff, body.length >> 8, ...body];
const u16 = (value: number) => [value & 0xff, value >> 8];
const u32 = (value: number) => [...u16(value & 0xffff), ...u16(value >>> 16)];
const BOF = record(0x0809, [...u16(0x0600), ...u16(0x0010), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]);
const EOF = record(0x000a);
const window2 = (frozen: boolean) => record(0x023e, [...u16(frozen ? 0x0008 | 0x0100 : 0), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]);
const pane = (cols: number, rows: number) => record(0x0041, [...u16(cols), ...u16(rows), ...u16(rows), ...u16(cols), 0, 0]);

interface SheetRecords {
  body: number[][];
  // The sheet's offset as the globals state it, when it should lie.
  statedStart?: number;
}

// A Workbook stream: globals with one BOUNDSHEET per sheet, then each sheet's substream.
function workbookStream(sheets: SheetRecords[]): Uint8Array {
  const boundsheet = (start: number) => record(0x0085, [...u32(start), 0, 0, 1, 0, 0x41]);
  const globalsLength = BOF.length + sheets.length * boundsheet(0).length + EOF.length;
  const substreams = sheets.map((sheet) => [...BOF, ...sheet.body.flat(), ...EOF]);
  let start = globalsLength;
  const globals = [...BOF];
  substreams.forEach((substream, index) => {
    globals.push(...boundsheet(sheets[index]!.statedStart ?? start));
    start += substream.length;
  });
  return Uint8Array.from([...globals, ...EOF, ...substreams.flat()]);
}

function compoundFile(streams: Record<string, Uint8Array>): Uint8Array {
  const container = CFB.utils.cfb_new();
  for (const [name, content] of Object.entries(streams)) CFB.utils.cfb_add(container, name, content);
  return Uint8Array.from(CFB.write(container, { type: 'array' }) as ArrayLike<number>);
}

describe('frozen panes of a 97-2003 workbook', () => {
  test.each([
    ['frozen rows and columns', [{ body: [window2(true), pane(1, 2)] }], [{ rows: 2, cols: 1 }]],
    ['split panes that are not frozen', [{ body: [window2(false), pane(1, 2)] }], [null]],
    ['a frozen window without a PANE record', [{ body: [window2(true)] }], [null]],
    ['one sheet of two frozen', [{ body: [window2(false)] }, { body: [window2(true), pane(0, 1)] }], [null, { rows: 1, cols: 0 }]],
    ['a sheet offset past the stream', [{ body: [window2(true), pane(1, 1)], statedStart: 1 << 20 }], [null]],
    ['a PANE record cut short', [{ body: [window2(true), record(0x0041, [1])] }], [null]],
  ])('%s', (_name, sheets, expected) => {
    expect(xlsFrozenPanes(compoundFile({ Workbook: workbookStream(sheets) }))).toEqual(expected);
  });

  test.each([
    ['a record longer than the stream', compoundFile({ Workbook: Uint8Array.from([...BOF, 0x85, 0, 0xff, 0xff, 1, 2]) })],
    ['no Workbook stream', compoundFile({ Other: new Uint8Array(16) })],
    ['bytes that are not a compound file', Uint8Array.from([1, 2, 3, 4])],
  ])('%s gives no panes', (_name, bytes) => {
    expect(xlsFrozenPanes(bytes)).toEqual([]);
  });

  // The workbook library writes the 97-2003 form but keeps no panes; the second sheet's WINDOW2
  // is marked frozen and given a PANE record, which moves no other sheet's offset.
  test('the sheet view reads them as frozen sheet views', () => {
    const book = XLSX.utils.book_new();
    XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet([['a', 'b'], [1, 2]]), 'First');
    XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet([['c', 'd'], [3, 4]]), 'Second');
    const written = new Uint8Array(XLSX.write(book, { type: 'array', bookType: 'xls' }) as ArrayBuffer);
    const container = CFB.read(written, { type: 'array' });
    const stream = Uint8Array.from(CFB.find(container, 'Workbook')!.content as ArrayLike<number>);
    const at = lastRecordOf(stream, 0x023e);
    const patched = [...stream.subarray(0, at), ...window2(true), ...pane(1, 1), ...stream.subarray(at + window2(true).length)];
    const bytes = compoundFile({ Workbook: Uint8Array.from(patched) });

    const workbook = readViewWorkbook(bytes, false);
    expect(workbook.Sheets.First!['!views']).toBeUndefined();
    expect(workbook.Sheets.Second!['!views']).toEqual([{ state: 'frozen', xSplit: 1, ySplit: 1 }]);
    expect(workbook.Sheets.Second!.B2.v).toBe(4);
  });
});

function lastRecordOf(stream: Uint8Array, type: number): number {
  const view = new DataView(stream.buffer, stream.byteOffset, stream.byteLength);
  let found = -1;
  for (let at = 0; at + 4 <= stream.length; at += 4 + view.getUint16(at + 2, true)) if (view.getUint16(at, true) === type) found = at;
  if (found < 0 || view.getUint16(found + 2, true) !== 18) throw new Error('no WINDOW2 record of the usual length');
  return found;
}

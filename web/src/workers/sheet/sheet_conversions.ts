// The workbook and table conversions. They run inside the sheet worker (sheet_worker.ts),
// never on the page: the reader is slow on crafted input.
import * as XLSX from 'xlsx-js-style';
import { firstSheet, hardenWorkbook, readFirstSheet } from './hardened_workbook';
import { flattenedRows } from './json_rows';
import { numericValue } from './numeric_text';

export const sheetToCsv = (sheet: XLSX.WorkSheet) => XLSX.utils.sheet_to_csv(sheet);
export const sheetToTabText = (sheet: XLSX.WorkSheet) => XLSX.utils.sheet_to_csv(sheet, { FS: '\t' });

// Header keys as the reader names them: empty headers "__EMPTY", repeats "name_1", "name_2".
function headerKeys(row: unknown[]): string[] {
  const seen = new Map<string, number>();
  return row.map((cell) => {
    const base = cell === null || cell === undefined || cell === '' ? '__EMPTY' : String(cell);
    const count = seen.get(base) ?? 0;
    seen.set(base, count + 1);
    return count === 0 ? base : `${base}_${count}`;
  });
}

// Rows keyed by the header row, without prototypes so that any header text is an ordinary key.
export function sheetToJson(sheet: XLSX.WorkSheet): string {
  const [head = [], ...body] = XLSX.utils.sheet_to_json<unknown[]>(sheet, { header: 1, defval: null, blankrows: false });
  const keys = headerKeys(head);
  const rows = body.map((cells) => {
    const row = Object.create(null) as Record<string, unknown>;
    keys.forEach((key, index) => (row[key] = cells[index] ?? null));
    return row;
  });
  return JSON.stringify(rows, null, 2);
}

// The table alone, from the cells' plain values: rich-text HTML kept in a cell is not trusted.
export function sheetTableHtml(sheet: XLSX.WorkSheet): string {
  const plain = Object.create(null) as XLSX.WorkSheet;
  for (const [key, cell] of Object.entries(sheet)) plain[key] = key.startsWith('!') ? cell : { ...(cell as XLSX.CellObject), h: undefined };
  return XLSX.utils.sheet_to_html(plain, { header: '', footer: '' });
}

export function delimitedTextSheet(text: string): XLSX.WorkSheet {
  const sheet = firstSheet(hardenWorkbook(XLSX.read(text, { type: 'string', raw: true })));
  for (const [key, cell] of Object.entries(sheet)) {
    if (key.startsWith('!')) continue;
    const value = cell as XLSX.CellObject;
    if (value.t !== 's') continue;
    const number = numericValue(String(value.v));
    if (number === null) value.z = '@';
    else sheet[key] = { t: 'n', v: number };
  }
  return sheet;
}

export function workbookBytes(sheet: XLSX.WorkSheet): Uint8Array {
  const workbook = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(workbook, sheet, 'Sheet1');
  return new Uint8Array(XLSX.write(workbook, { type: 'array', bookType: 'xlsx', compression: true }) as ArrayBuffer);
}

export function jsonTableSheet(text: string): XLSX.WorkSheet {
  const { header, rows } = flattenedRows(text);
  return XLSX.utils.aoa_to_sheet([header, ...rows.map((row) => header.map((key) => row[key] ?? null))]);
}

export type SheetSource = { kind: 'workbook'; bytes: Uint8Array } | { kind: 'delimited'; text: string } | { kind: 'json'; text: string };
export type SheetTarget = 'csv' | 'json' | 'html' | 'tab' | 'xlsx';

function sourceSheet(source: SheetSource): XLSX.WorkSheet {
  if (source.kind === 'workbook') return readFirstSheet(source.bytes);
  return source.kind === 'delimited' ? delimitedTextSheet(source.text) : jsonTableSheet(source.text);
}

// The table part of an HTML page answers as the table alone; the page frame is added by the caller.
export function convertSheet(source: SheetSource, target: SheetTarget): string | Uint8Array {
  const sheet = sourceSheet(source);
  switch (target) {
    case 'csv':
      return sheetToCsv(sheet);
    case 'tab':
      return sheetToTabText(sheet);
    case 'json':
      return sheetToJson(sheet);
    case 'html':
      return sheetTableHtml(sheet);
    case 'xlsx':
      return workbookBytes(sheet);
  }
}

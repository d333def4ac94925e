// Every user workbook is read through here. The bundled reader has published advisories
// (prototype pollution through crafted keys): its records are rebuilt without prototypes and
// without own "__proto__" keys before anything else touches them.
import * as XLSX from 'xlsx-js-style';
import type { I18nKey } from '../../i18n/dictionary';
import { guardOfficePackage } from '../office_zip_guard';
import { packageHasCellFills } from './package_cell_fills';
import { xlsFrozenPanes } from './xls_frozen_panes';

// A dictionary key, looked up where the failure is shown.
export const EMPTY_WORKBOOK = 'convertEmptyWorkbook' satisfies I18nKey;

type Plain = Record<string, unknown>;

// A copy without prototype and without an own "__proto__" key.
export function withoutPrototype<T extends object>(record: T): T {
  const copy = Object.create(null) as Plain;
  for (const key of Object.keys(record)) if (key !== '__proto__') copy[key] = (record as Plain)[key];
  return copy as T;
}

// The same in place, for records that hold hundreds of thousands of cells: copying them cost
// more than reading the cells.
function dropPrototype<T extends object>(record: T): T {
  if (Object.hasOwn(record, '__proto__')) delete (record as Plain)['__proto__'];
  return Object.setPrototypeOf(record, null) as T;
}

// Takes over the reader's fresh records: the sheets are changed in place.
export function hardenWorkbook(workbook: XLSX.WorkBook): XLSX.WorkBook {
  const safe = withoutPrototype(workbook);
  const sheets = withoutPrototype(workbook.Sheets ?? {});
  for (const name of Object.keys(sheets)) sheets[name] = dropPrototype(sheets[name]!);
  safe.Sheets = sheets;
  safe.SheetNames = (workbook.SheetNames ?? []).filter((name) => Object.hasOwn(sheets, name));
  return safe;
}

const isZip = (bytes: Uint8Array) => bytes[0] === 0x50 && bytes[1] === 0x4b;

// The sheet view's reading: cell styles kept, and the macros of a macro-enabled workbook so that
// a full write keeps them. The workbook still goes through `plainData` on the page's side.
export function readViewWorkbook(bytes: Uint8Array, keepMacros: boolean): XLSX.WorkBook {
  if (isZip(bytes)) guardOfficePackage(bytes);
  const cellStyles = !isZip(bytes) || packageHasCellFills(bytes);
  const workbook = XLSX.read(bytes, { type: 'array', cellStyles, bookVBA: keepMacros });
  if (!isZip(bytes)) addLegacyFrozenPanes(workbook, bytes);
  return hardenWorkbook(workbook);
}

// A legacy workbook's frozen panes as the sheet views a package would give, so that the table
// builder treats both alike. Skipped when the sheets do not line up with the library's names.
function addLegacyFrozenPanes(workbook: XLSX.WorkBook, bytes: Uint8Array): void {
  const panes = xlsFrozenPanes(bytes);
  if (panes.length !== workbook.SheetNames.length) return;
  panes.forEach((pane, index) => {
    const sheet = workbook.Sheets[workbook.SheetNames[index]!];
    if (pane && sheet && !sheet['!views']) sheet['!views'] = [{ state: 'frozen', xSplit: pane.cols, ySplit: pane.rows }];
  });
}

export function writeViewWorkbook(workbook: XLSX.WorkBook, bookType: 'xlsx' | 'xlsm' | 'xls'): Uint8Array {
  const written = XLSX.write(workbook, { type: 'array', bookType, cellStyles: true, compression: true, bookVBA: bookType === 'xlsm' } as XLSX.WritingOptions);
  return new Uint8Array(written as ArrayBuffer);
}

export function readHardenedWorkbook(bytes: Uint8Array): XLSX.WorkBook {
  // ZIP-based workbooks pass the same bomb guard as every Office package.
  if (isZip(bytes)) guardOfficePackage(bytes);
  return hardenWorkbook(XLSX.read(bytes, { type: 'array', cellStyles: false }));
}

export function firstSheet(workbook: XLSX.WorkBook): XLSX.WorkSheet {
  const name = workbook.SheetNames[0];
  if (name === undefined) throw new Error(EMPTY_WORKBOOK);
  return workbook.Sheets[name]!;
}

export const readFirstSheet = (bytes: Uint8Array) => firstSheet(readHardenedWorkbook(bytes));

// The sheet view on a generated 100,000 × 20 .xlsx, once with a styles part as spreadsheet programs
// write one and once without (the reader's style step used to fail once per cell there), under Node
// (jsdom stands in for the page):
// - first window: the view's reading (worker side, the answer's clone and page side) and the table of its first
//   1,000 rows, against the floor of xlsx-js-style's read plus sheet_to_html of 1,000 rows;
// - a 10-edit save: the package patch, against the library's full write of the workbook.
// Heap is the growth of heapUsed over the step, after a collection (run with --expose-gc).
// Run: npx vitest run --config test/unit/bench.sheet.config.ts   (from web/)
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { test } from 'vitest';
import { buildSheetTable } from '../web/src/views/sheet/sheet_table';
import { patchWorkbookPackage, type CellEdit } from '../web/src/views/sheet/sheet_package_patch';
import { readViewWorkbook } from '../web/src/workers/sheet/hardened_workbook';
import { plainData } from '../web/src/workers/sheet/plain_data';
import { installPageDom } from '../web/test/support/node_page_dom';
import { webRoot } from '../web/test/support/reader_bundle';
import { stylesXml, xlsx } from '../web/test/support/xlsx_files';

// The library as the web folder installs it.
const XLSX = createRequire(join(webRoot, 'package.json'))('xlsx-js-style') as typeof import('xlsx-js-style');

const ROWS = 100_000;
const COLUMNS = 20;
const letter = (col: number) => String.fromCharCode(65 + col);

const STYLED_PARTS = {
  styles: stylesXml(
    '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>' +
      '<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>' +
      '<borders count="1"><border/></borders><cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellXfs>',
  ),
  members: {
    '[Content_Types].xml':
      '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
      '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>',
  },
};

function bigWorkbook(styled: boolean): Uint8Array {
  const rows: string[] = [];
  for (let r = 1; r <= ROWS; r++) {
    rows.push(`<row r="${r}">${Array.from({ length: COLUMNS }, (_, c) => `<c r="${letter(c)}${r}"><v>${(r * 31 + c * 7) % 1000}</v></c>`).join('')}</row>`);
  }
  return xlsx({ sheets: [{ name: 'Sheet1', xml: `<sheetData>${rows.join('')}</sheetData>` }], ...(styled ? STYLED_PARTS : {}) });
}

const gc = () => (globalThis as { gc?: () => void }).gc?.();

function measure<T>(label: string, run: () => T): T {
  gc();
  const heapBefore = process.memoryUsage().heapUsed;
  const start = performance.now();
  const result = run();
  const ms = performance.now() - start;
  const heapMb = (process.memoryUsage().heapUsed - heapBefore) / 1024 / 1024;
  console.log(`${label}: ${ms.toFixed(0)} ms, heap +${heapMb.toFixed(0)} MB`);
  return result;
}

test.each([
  ['with a styles part', true],
  ['without a styles part', false],
])('sheet view: first window and a 10-edit save, %s', (name, styled) => {
  installPageDom();
  const bytes = bigWorkbook(styled);
  console.log(`workbook ${name}: ${(bytes.byteLength / 1024 / 1024).toFixed(1)} MB, ${ROWS} × ${COLUMNS}`);
  const shown = measure('ours, first window', () => {
    // The worker's answer reaches the page as a structured clone.
    const workbook = plainData(structuredClone(readViewWorkbook(bytes, false)));
    buildSheetTable(document, { sheet: workbook.Sheets.Sheet1!, model: null, windowStart: 0, rowLimit: 1_000 });
    return workbook;
  });
  measure('floor, read and sheet_to_html of 1,000 rows', () => {
    const workbook = XLSX.read(bytes, { type: 'array' });
    const sheet = workbook.Sheets.Sheet1!;
    sheet['!ref'] = `A1:T1000`;
    return XLSX.utils.sheet_to_html(sheet);
  });
  const edits: CellEdit[] = Array.from({ length: 10 }, (_, i) => ({ sheetName: 'Sheet1', address: `C${i * 9_000 + 5}`, value: i, kind: 'n' }));
  measure('ours, 10-edit package patch', () => {
    const patch = patchWorkbookPackage(bytes, edits);
    if (!patch.ok) throw new Error(patch.reason);
  });
  measure('peer, full write', () => XLSX.write(shown, { type: 'array', bookType: 'xlsx', compression: true }));
});

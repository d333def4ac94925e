// Workbooks, delimited text and JSON tables converted for save-as. The reading and writing
// happen in the sheet worker; the page only frames HTML tables as pages.
import { convertSheetInWorker, type SheetRunOptions } from '../workers/sheet/sheet_worker';
import type { SheetSource } from '../workers/sheet/sheet_conversions';
import { htmlPage } from './markdown_html_page';

export { isTabularJson } from '../workers/sheet/json_rows';
export { jsonToYaml } from './json_convert';
export { SHEET_TIMED_OUT, SHEET_TOO_LARGE } from '../workers/sheet/sheet_worker';
export { EMPTY_WORKBOOK } from '../workers/sheet/hardened_workbook';

const SHEET_PAGE_STYLE = `table{border-collapse:collapse;font-family:-apple-system,"PingFang SC",sans-serif;font-size:14px}
td,th{border:1px solid var(--c-line-33,#d6d4cd);padding:4px 8px}`;

export type TextTableTarget = 'csv' | 'json' | 'html' | 'tab';

async function asText(source: SheetSource, target: TextTableTarget, options: SheetRunOptions): Promise<string> {
  const result = (await convertSheetInWorker(source, target, options)) as string;
  return target === 'html' ? htmlPage(SHEET_PAGE_STYLE, result) : result;
}

// The first sheet of a workbook as CSV, JSON, an HTML page or tab-separated text.
export const workbookToText = (bytes: Uint8Array, target: TextTableTarget, options: SheetRunOptions = {}) => asText({ kind: 'workbook', bytes }, target, options);

// CSV or TSV text as JSON or an HTML page.
export const delimitedTextToText = (text: string, target: 'json' | 'html', options: SheetRunOptions = {}) => asText({ kind: 'delimited', text }, target, options);

export const delimitedTextToWorkbook = async (text: string, options: SheetRunOptions = {}) =>
  (await convertSheetInWorker({ kind: 'delimited', text }, 'xlsx', options)) as Uint8Array;

export const jsonToCsv = (json: string, options: SheetRunOptions = {}) => asText({ kind: 'json', text: json }, 'csv', options);

export const jsonToWorkbook = async (json: string, options: SheetRunOptions = {}) => (await convertSheetInWorker({ kind: 'json', text: json }, 'xlsx', options)) as Uint8Array;

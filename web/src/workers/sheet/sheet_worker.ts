// Sheet conversions in a one-shot worker with a size cap and a time limit, so that a crafted
// workbook can neither change the page's objects nor hang it.
import type { WorkBook } from 'xlsx-js-style';
import type { I18nKey } from '../../i18n/dictionary';
import { runWorkerWithin, type WorkerLike } from '../run_worker';
import { plainData } from './plain_data';
import type { SheetSource, SheetTarget } from './sheet_conversions';

export const SHEET_LIMITS = { bytes: 200 * 1024 * 1024, answerMs: 60_000 };

// Dictionary keys: the texts are looked up where the failure is shown.
export const SHEET_TOO_LARGE = 'convertSheetTooLarge' satisfies I18nKey;
export const SHEET_TIMED_OUT = 'convertSheetTimedOut' satisfies I18nKey;
export const SHEET_WORKER_FAILED = 'convertSheetFailed' satisfies I18nKey;

// The sheet view's reading of a workbook: a parse may take two minutes, and a legacy workbook
// (which has no ZIP guard) may be at most 256 MiB.
export const WORKBOOK_READ_LIMITS = { answerMs: 120_000, legacyBytes: 256 * 1024 * 1024 };
export const WORKBOOK_READ_TIMED_OUT = 'workbookReadTimedOut' satisfies I18nKey;
export const WORKBOOK_TOO_LARGE = 'workbookTooLarge' satisfies I18nKey;
export const WORKBOOK_READ_FAILED = 'workbookReadFailed' satisfies I18nKey;

export type WorkbookBookType = 'xlsx' | 'xlsm' | 'xls';

export type SheetRequest =
  | { op?: undefined; source: SheetSource; target: SheetTarget }
  | { op: 'read'; bytes: Uint8Array; keepMacros: boolean }
  | { op: 'write'; workbook: WorkBook; bookType: WorkbookBookType };

const sizeOf = (source: SheetSource) => (source.kind === 'workbook' ? source.bytes.byteLength : source.text.length * 3);

export interface SheetRunOptions {
  signal?: AbortSignal;
  answerMs?: number;
  maxBytes?: number;
  // Tests hand in their own worker.
  worker?: () => WorkerLike;
}

const sheetWorker = () => new Worker(new URL('./sheet_convert.worker.ts', import.meta.url), { type: 'module' });

export async function convertSheetInWorker(source: SheetSource, target: SheetTarget, options: SheetRunOptions = {}): Promise<string | Uint8Array> {
  if (sizeOf(source) > (options.maxBytes ?? SHEET_LIMITS.bytes)) throw new Error(SHEET_TOO_LARGE);
  const request: SheetRequest = { source, target };
  const answer = await runWorkerWithin<{ result: string | Uint8Array }>((options.worker ?? sheetWorker)(), request, [], {
    signal: options.signal,
    answerMs: options.answerMs ?? SHEET_LIMITS.answerMs,
    timeoutText: SHEET_TIMED_OUT,
    crashText: SHEET_WORKER_FAILED,
  });
  return answer.result;
}

const isZip = (bytes: Uint8Array) => bytes[0] === 0x50 && bytes[1] === 0x4b;

// The workbook as plain records without prototypes: the library has published advisories
// (prototype pollution, runaway patterns), so it only ever sees file bytes inside the worker.
export async function readWorkbookInWorker(bytes: Uint8Array, keepMacros: boolean, options: SheetRunOptions = {}): Promise<WorkBook> {
  if (!isZip(bytes) && bytes.byteLength > (options.maxBytes ?? WORKBOOK_READ_LIMITS.legacyBytes)) throw new Error(WORKBOOK_TOO_LARGE);
  const request: SheetRequest = { op: 'read', bytes, keepMacros };
  const answer = await runWorkerWithin<{ result: WorkBook }>((options.worker ?? sheetWorker)(), request, [], {
    signal: options.signal,
    answerMs: options.answerMs ?? WORKBOOK_READ_LIMITS.answerMs,
    timeoutText: WORKBOOK_READ_TIMED_OUT,
    crashText: WORKBOOK_READ_FAILED,
  });
  return plainData(answer.result);
}

export async function writeWorkbookInWorker(workbook: WorkBook, bookType: WorkbookBookType, options: SheetRunOptions = {}): Promise<Uint8Array> {
  const request: SheetRequest = { op: 'write', workbook, bookType };
  const answer = await runWorkerWithin<{ result: Uint8Array }>((options.worker ?? sheetWorker)(), request, [], {
    signal: options.signal,
    answerMs: options.answerMs ?? WORKBOOK_READ_LIMITS.answerMs,
    timeoutText: SHEET_TIMED_OUT,
    crashText: SHEET_WORKER_FAILED,
  });
  return answer.result;
}

// Sheet conversions in a one-shot worker with a size cap and a time limit, so that a crafted
// workbook can neither change the page's objects nor hang it.
import { runWorkerWithin, type WorkerLike } from '../run_worker';
import type { SheetSource, SheetTarget } from './sheet_conversions';

export const SHEET_LIMITS = { bytes: 200 * 1024 * 1024, answerMs: 60_000 };

export const SHEET_TOO_LARGE = '表格文件太大，无法转换';
export const SHEET_TIMED_OUT = '表格转换超时，已停止（文件可能已损坏或过于复杂）';
export const SHEET_WORKER_FAILED = '表格转换失败';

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
  const answer = await runWorkerWithin<{ result: string | Uint8Array }>((options.worker ?? sheetWorker)(), { source, target }, [], {
    signal: options.signal,
    answerMs: options.answerMs ?? SHEET_LIMITS.answerMs,
    timeoutText: SHEET_TIMED_OUT,
    crashText: SHEET_WORKER_FAILED,
  });
  return answer.result;
}

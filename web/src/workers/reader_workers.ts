import type { LargeModelResult } from './geometry_part';
import type { LargeParseRequest } from './large_parse';
import { runWorker } from './run_worker';

// A worker of its own for each file, so that a crash, a hang or a huge file never blocks the page.
export function parseLargeModelInWorker(
  request: LargeParseRequest,
  options: { onProgress?: (fraction: number) => void; signal?: AbortSignal } = {},
): Promise<LargeModelResult> {
  const worker = new Worker(new URL('./large_parse.worker.ts', import.meta.url), { type: 'module' });
  return runWorker<{ result: LargeModelResult }>(worker, request, [], { ...options, crashText: 'model3dInvalid' }).then(
    (answer) => answer.result,
  );
}

// The STEP file's bytes are handed over, not copied.
export function convertStepInWorker(bytes: ArrayBuffer, options: { signal?: AbortSignal } = {}): Promise<Uint8Array> {
  const worker = new Worker(new URL('./step.worker.ts', import.meta.url), { type: 'module' });
  return runWorker<{ bytes: Uint8Array }>(worker, bytes, [bytes], { ...options, crashText: 'stepInvalidFile' }).then(
    (answer) => answer.bytes,
  );
}

import type { BlendResult } from './blend/blend_reader';
import type { RhinoResult } from './rhino/rhino_convert';
import type { LargeModelResult } from './geometry_part';
import type { LargeParseRequest } from './large_parse';
import { NOT_A_PACKAGE } from './office_zip_guard';
import { runWorker, runWorkerWithin } from './run_worker';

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

const TIFF_ANSWER_MS = 30_000;

// A TIFF page as PNG. A decoder that has not answered within 30 s is ended.
export function decodeTiffInWorker(bytes: ArrayBuffer, options: { signal?: AbortSignal; answerMs?: number } = {}): Promise<{ png: Uint8Array; width: number; height: number }> {
  const worker = new Worker(new URL('./tiff/tiff.worker.ts', import.meta.url), { type: 'module' });
  return runWorkerWithin<{ png: Uint8Array; width: number; height: number }>(worker, bytes, [bytes], {
    signal: options.signal,
    answerMs: options.answerMs ?? TIFF_ANSWER_MS,
    timeoutText: 'the TIFF decoder did not answer',
    crashText: 'the TIFF decoder failed',
  });
}

// Checks an Office package against ZIP bombs off the page's thread. The bytes travel to the worker
// and back without a copy; until the answer the caller's buffer is detached.
export function guardOfficePackageInWorker(bytes: Uint8Array, options: { signal?: AbortSignal } = {}): Promise<Uint8Array> {
  const whole = bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength ? bytes : bytes.slice();
  const buffer = whole.buffer as ArrayBuffer;
  const worker = new Worker(new URL('./office_zip_guard.worker.ts', import.meta.url), { type: 'module' });
  return runWorker<{ buffer: ArrayBuffer }>(worker, buffer, [buffer], { ...options, crashText: NOT_A_PACKAGE }).then(
    (answer) => new Uint8Array(answer.buffer),
  );
}

// The .blend file's bytes are handed over, not copied.
export function readBlendInWorker(bytes: ArrayBuffer, options: { signal?: AbortSignal } = {}): Promise<BlendResult> {
  const worker = new Worker(new URL('./blend/blend.worker.ts', import.meta.url), { type: 'module' });
  return runWorker<{ result: BlendResult }>(worker, bytes, [bytes], { ...options, crashText: 'blendInvalid' }).then((answer) => answer.result);
}

// The .3dm file's bytes are handed over, not copied.
export function convertRhinoInWorker(bytes: ArrayBuffer, options: { signal?: AbortSignal } = {}): Promise<RhinoResult> {
  const worker = new Worker(new URL('./rhino/rhino.worker.ts', import.meta.url), { type: 'module' });
  return runWorker<{ result: RhinoResult }>(worker, bytes, [bytes], { ...options, crashText: 'rhinoInvalid' }).then((answer) => answer.result);
}

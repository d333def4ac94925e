import { runWorker } from '../../workers/run_worker';
import type { CellEdit, PackagePatch } from './sheet_package_patch';

export const PATCH_WORKER_FAILED = 'the package patch stopped unexpectedly';

// The patch in a worker of its own; the base is copied there, the result comes back moved.
export async function patchWorkbookInWorker(base: Uint8Array, edits: CellEdit[]): Promise<PackagePatch> {
  const worker = new Worker(new URL('./sheet_patch.worker.ts', import.meta.url), { type: 'module' });
  const answer = await runWorker<{ patch: PackagePatch }>(worker, { base, edits }, [], { crashText: PATCH_WORKER_FAILED });
  return answer.patch;
}

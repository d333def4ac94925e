import { serveOnce, workerScope } from '../../workers/worker_scope';
import { patchWorkbookPackage, type CellEdit } from './sheet_package_patch';

// A package patch walks every sheet it edits: a 200 MB sheet must not hold up the page.
serveOnce((data) => {
  const { base, edits } = data as { base: Uint8Array; edits: CellEdit[] };
  try {
    const patch = patchWorkbookPackage(base, edits);
    workerScope().postMessage({ patch }, patch.ok ? [patch.bytes.buffer as ArrayBuffer] : []);
  } catch (error) {
    workerScope().postMessage({ error: (error as Error).message });
  }
});

import { runWorker, type WorkerLike } from '../../../workers/run_worker';
import type { WorkbookFidelity } from './fidelity_model';

export interface FidelityRequest {
  buffer: ArrayBuffer;
  skipPictureBytes: boolean;
}

export const FIDELITY_CRASH_TEXT = 'workbook fidelity analysis failed';

// The pictures' own buffers, each once (a picture placed twice shares its bytes).
export function fidelityBuffers(fidelity: WorkbookFidelity): ArrayBuffer[] {
  const buffers = new Set<ArrayBuffer>();
  const add = (bytes: Uint8Array) => {
    if (bytes.byteLength > 0) buffers.add(bytes.buffer as ArrayBuffer);
  };
  for (const sheet of Object.values(fidelity.sheets)) {
    for (const drawing of sheet.drawings) if (drawing.kind === 'image') add(drawing.bytes);
  }
  for (const image of fidelity.unplacedImages) add(image.bytes);
  return [...buffers];
}

// Pictures left unread are named by their member's office URL.
function withMediaUrls(fidelity: WorkbookFidelity, mediaUrl: (member: string) => string): WorkbookFidelity {
  for (const sheet of Object.values(fidelity.sheets)) {
    for (const drawing of sheet.drawings) if (drawing.kind === 'image') drawing.url = mediaUrl(drawing.mediaPath);
  }
  for (const image of fidelity.unplacedImages) image.url = mediaUrl(image.mediaPath);
  return fidelity;
}

const makeWorker = (): WorkerLike => new Worker(new URL('./workbook_fidelity.worker.ts', import.meta.url), { type: 'module' });

// The analysis in a worker of its own. The package travels there and back without a copy, so the
// caller's buffer is detached until the answer; a whole-buffer view is sent as it stands, any
// other view as a copy. With `mediaUrl` no picture bytes are read.
export function analyseWorkbookInWorker(
  bytes: Uint8Array,
  options: { mediaUrl?: (member: string) => string; signal?: AbortSignal; worker?: () => WorkerLike } = {},
): Promise<WorkbookFidelity> {
  const whole = bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength ? bytes : bytes.slice();
  const buffer = whole.buffer as ArrayBuffer;
  const request: FidelityRequest = { buffer, skipPictureBytes: options.mediaUrl !== undefined };
  return runWorker<{ fidelity: WorkbookFidelity }>((options.worker ?? makeWorker)(), request, [buffer], {
    signal: options.signal,
    crashText: FIDELITY_CRASH_TEXT,
  }).then(({ fidelity }) => (options.mediaUrl ? withMediaUrls(fidelity, options.mediaUrl) : fidelity));
}

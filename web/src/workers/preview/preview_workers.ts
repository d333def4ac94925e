import { runWorker } from '../run_worker';

// The embedded JPEG of a camera RAW file, found off the page's thread; null when there is none.
export function findRawPreviewInWorker(bytes: ArrayBuffer, options: { signal?: AbortSignal } = {}): Promise<Uint8Array | null> {
  const worker = new Worker(new URL('./raw_scan.worker.ts', import.meta.url), { type: 'module' });
  return runWorker<{ jpeg: Uint8Array | null }>(worker, bytes, [bytes], { ...options, crashText: 'no-preview' }).then((answer) => answer.jpeg);
}

export interface Composite {
  width: number;
  height: number;
  pixels: Uint8ClampedArray;
}

// The composite picture of a PSD, decoded without layer pixels; null when the file saved none.
export function decodePsdInWorker(bytes: ArrayBuffer, options: { signal?: AbortSignal } = {}): Promise<Composite | null> {
  const worker = new Worker(new URL('./psd.worker.ts', import.meta.url), { type: 'module' });
  return runWorker<{ composite: Composite | null }>(worker, bytes, [bytes], { ...options, crashText: 'psd decoder stopped' }).then(
    (answer) => answer.composite,
  );
}

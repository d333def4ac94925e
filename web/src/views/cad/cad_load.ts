// From a drawing's path to the DXF bytes the viewer shows: the file read once, a DWG converted
// in its own worker.
import { assetUrl } from '../../bridge/asset_url';
import { withRevisionQuery } from '../../documents/document_session';
import { baseName } from '../../documents/paths';
import { runCadWorker } from '../../workers/cad/cad_worker_runner';
import { startDwgConvertWorker } from '../../workers/cad/cad_workers';
import { checkDrawing, isDwgPath, readDrawing } from './cad_drawing_read';

export const CAD_LOAD_MS = 120_000;

export interface LoadedDrawing {
  /** The file as read from disk. */
  original: Uint8Array;
  /** The DXF shown: the file itself, or a DWG's conversion. */
  dxf: Uint8Array;
  dwg: boolean;
}

export async function readCadFile(path: string, generation: number, signal: AbortSignal): Promise<Uint8Array> {
  const bytes = await readDrawing(withRevisionQuery(assetUrl(path), generation), signal);
  checkDrawing(bytes, isDwgPath(path));
  return bytes;
}

export async function loadCadDrawing(path: string, generation: number, signal: AbortSignal): Promise<LoadedDrawing> {
  const original = await readCadFile(path, generation, signal);
  if (!isDwgPath(path)) return { original, dxf: original, dwg: false };
  // the worker gets its own copy: the original stays for save as
  const copy = original.slice();
  try {
    const answer = await runCadWorker<{ bytes: ArrayBuffer }>(startDwgConvertWorker, copy.buffer, [copy.buffer], CAD_LOAD_MS, signal);
    return { original, dxf: new Uint8Array(answer.bytes), dwg: true };
  } catch (error) {
    if (signal.aborted || (error instanceof Error && error.message === 'cadTimeout')) throw error;
    throw new Error('cadInvalidFile');
  }
}

/** The bytes behind one of the view's object URLs (the DXF on screen). */
export async function bytesAt(url: string): Promise<Uint8Array> {
  return new Uint8Array(await (await fetch(url)).arrayBuffer());
}

/** The file name without its extension: the PDF's title and the name save as offers. */
export function drawingTitle(path: string): string {
  const name = baseName(path);
  return name.includes('.') ? name.slice(0, name.lastIndexOf('.')) : name;
}

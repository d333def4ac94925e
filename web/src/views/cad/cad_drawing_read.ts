// Reads a drawing through its asset URL as a stream, stopping as soon as it passes the limit.
import { CAD_SIZE_LIMIT } from '../../workers/cad/cad_limits';
import { readUrlBounded } from '../../workers/read_bounded';

export function isDwgPath(path: string): boolean {
  return /\.dwg$/i.test(path);
}

const TEXTS = { read: 'cadReadFailed', size: 'cadSizeLimit' };

export async function readDrawing(url: string, signal: AbortSignal, limit = CAD_SIZE_LIMIT): Promise<Uint8Array> {
  try {
    return await readUrlBounded(url, limit, signal, TEXTS);
  } catch (error) {
    const known = error instanceof Error && (error.message === TEXTS.read || error.message === TEXTS.size);
    // a refused request or a broken stream is a read failure too
    if (known || signal.aborted) throw error;
    throw new Error(TEXTS.read);
  }
}

/** The checks made before a drawing goes to any worker. */
export function checkDrawing(bytes: Uint8Array, dwg: boolean, limit = CAD_SIZE_LIMIT): void {
  if (bytes.length === 0 || bytes.length > limit) throw new Error('cadSizeLimit');
  if (dwg && (bytes.length < 32 || String.fromCharCode(...bytes.subarray(0, 4)) !== 'AC10')) throw new Error('cadInvalidFile');
}

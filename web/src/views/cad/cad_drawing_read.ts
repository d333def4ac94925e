// Reads a drawing through its asset URL as a stream, stopping as soon as it passes the limit.
import { CAD_SIZE_LIMIT } from '../../workers/cad/cad_limits';

export function isDwgPath(path: string): boolean {
  return /\.dwg$/i.test(path);
}

export async function readDrawing(url: string, signal: AbortSignal, limit = CAD_SIZE_LIMIT): Promise<Uint8Array> {
  let response: Response;
  try {
    response = await fetch(url, { signal });
  } catch (error) {
    if (signal.aborted) throw error;
    throw new Error('cadReadFailed');
  }
  if (!response.ok || !response.body) throw new Error('cadReadFailed');
  const reader = response.body.getReader();
  const chunks: Uint8Array[] = [];
  let size = 0;
  for (;;) {
    let part: ReadableStreamReadResult<Uint8Array>;
    try {
      part = await reader.read();
    } catch (error) {
      if (signal.aborted) throw error;
      throw new Error('cadReadFailed');
    }
    if (part.done) break;
    size += part.value.length;
    if (size > limit) {
      void reader.cancel();
      throw new Error('cadSizeLimit');
    }
    chunks.push(part.value);
  }
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}

/** The checks made before a drawing goes to any worker. */
export function checkDrawing(bytes: Uint8Array, dwg: boolean, limit = CAD_SIZE_LIMIT): void {
  if (bytes.length === 0 || bytes.length > limit) throw new Error('cadSizeLimit');
  if (dwg && (bytes.length < 32 || String.fromCharCode(...bytes.subarray(0, 4)) !== 'AC10')) throw new Error('cadInvalidFile');
}

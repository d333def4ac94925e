import JSZip from 'jszip';
import { joined } from './gzip_stream';
import { LimitError } from './archive_limits';

// JSZip's own streaming reader, which it does not declare in its types.
interface StreamHelper {
  on(event: 'data', callback: (chunk: Uint8Array) => void): StreamHelper;
  on(event: 'end', callback: () => void): StreamHelper;
  on(event: 'error', callback: (error: Error) => void): StreamHelper;
  resume(): StreamHelper;
  pause(): StreamHelper;
}

interface StreamableEntry {
  internalStream(type: 'uint8array'): StreamHelper;
  _data?: { uncompressedSize?: number };
}

export const ENCRYPTED = 'encrypted';

// What the archive's directory claims; 0 when it states nothing.
export const declaredSize = (entry: JSZip.JSZipObject): number =>
  (entry as unknown as StreamableEntry)._data?.uncompressedSize ?? 0;

// Loads the directory only; members are inflated one at a time when asked for.
export async function loadZip(bytes: Uint8Array): Promise<JSZip> {
  try {
    return await JSZip.loadAsync(bytes);
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    throw new Error(/encrypted/i.test(message) ? ENCRYPTED : message);
  }
}

// What several members may inflate to together; each member's bytes are taken from `left`.
export interface InflateBudget {
  left: number;
}

// Inflates a member as a stream and stops as soon as its output passes `limit` (or the shared
// budget runs out), whatever the member declares.
export function inflateMember(entry: JSZip.JSZipObject, limit: number, limitText: string, budget?: InflateBudget): Promise<Uint8Array> {
  return new Promise((resolve, reject) => {
    const chunks: Uint8Array[] = [];
    let total = 0;
    let stopped = false;
    const stream = (entry as unknown as StreamableEntry).internalStream('uint8array');
    stream
      .on('data', (chunk) => {
        if (stopped) return;
        total += chunk.length;
        if (budget) budget.left -= chunk.length;
        if (total > limit || (budget !== undefined && budget.left < 0)) {
          stopped = true;
          stream.pause();
          reject(new LimitError(limitText));
          return;
        }
        chunks.push(chunk);
      })
      .on('error', (error) => {
        if (!stopped) reject(error);
        stopped = true;
      })
      .on('end', () => {
        if (!stopped) resolve(joined(chunks, total));
        stopped = true;
      })
      .resume();
  });
}

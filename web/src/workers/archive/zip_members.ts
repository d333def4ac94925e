import JSZip from 'jszip';
import { joined } from './gzip_stream';
import { LimitError } from './archive_limits';
import { deflateInflatedSize } from './deflate_count';
import { errorText } from '../../bridge/command_error';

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
  _data?: { uncompressedSize?: number; compressedContent?: unknown; compression?: { magic?: string } };
}

const DEFLATE = '\x08\x00';

// What a deflated member really inflates to, up to just past `limit`, counted from its packed
// bytes; null when it is stored or its data is not at hand.
function countedSize(entry: JSZip.JSZipObject, limit: number): number | null {
  const data = (entry as unknown as StreamableEntry)._data;
  if (data?.compression?.magic !== DEFLATE || !(data.compressedContent instanceof Uint8Array)) return null;
  return deflateInflatedSize(data.compressedContent, limit);
}

// Once a member's output passes this share of its cap, its whole size is counted without
// inflating, so a bomb stops here instead of inflating all the way to the cap.
const COUNT_AT_SHARE = 1 / 16;

export const ENCRYPTED = 'encrypted';

// What the archive's directory claims; 0 when it states nothing.
export const declaredSize = (entry: JSZip.JSZipObject): number =>
  (entry as unknown as StreamableEntry)._data?.uncompressedSize ?? 0;

// Loads the directory only; members are inflated one at a time when asked for.
export async function loadZip(bytes: Uint8Array): Promise<JSZip> {
  try {
    return await JSZip.loadAsync(bytes);
  } catch (error) {
    const message = errorText(error);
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
        const before = total;
        total += chunk.length;
        if (budget) budget.left -= chunk.length;
        const allowed = budget ? Math.min(limit, total + budget.left) : limit;
        const countNow = before <= limit * COUNT_AT_SHARE && total > limit * COUNT_AT_SHARE;
        if (total > allowed || (countNow && (countedSize(entry, allowed) ?? 0) > allowed)) {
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

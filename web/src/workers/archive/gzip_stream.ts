import { Gunzip } from 'fflate';
import { LimitError } from './archive_limits';
import { gzipInflatedSize } from './deflate_count';

// Deflate packs at most about 1,032 bytes into one: a piece this small inflates to at most
// about 4 MiB before the count is checked.
const PIECE = 4 * 1024;
// Output this many times the input read so far, past SUSPECT_OUTPUT bytes, looks like a bomb:
// the symbols are counted once, without inflating, to learn the whole size at once.
const SUSPECT_RATIO = 64;
const SUSPECT_OUTPUT = 16 * 1024 * 1024;

export const isGzip = (bytes: Uint8Array): boolean => bytes.length >= 2 && bytes[0] === 0x1f && bytes[1] === 0x8b;

export interface Gunzipped {
  // The output up to `keep` bytes.
  data: Uint8Array;
  // The whole output's length.
  total: number;
}

// Inflates piece by piece with a running count: output past `limit` fails with `limitText`
// as soon as it appears, so a small bomb never fills memory.
export function gunzipBounded(bytes: Uint8Array, limit: number, limitText: string, keep = limit): Gunzipped {
  const chunks: Uint8Array[] = [];
  let total = 0;
  let kept = 0;
  const gunzip = new Gunzip((chunk) => {
    total += chunk.length;
    if (total > limit) throw new LimitError(limitText);
    if (kept < keep) {
      const part = chunk.subarray(0, keep - kept);
      chunks.push(part);
      kept += part.length;
    }
  });
  let counted = false;
  for (let at = 0; at < bytes.length; at += PIECE) {
    const stop = Math.min(bytes.length, at + PIECE);
    gunzip.push(bytes.subarray(at, stop), stop === bytes.length);
    if (!counted && total > SUSPECT_OUTPUT && total > SUSPECT_RATIO * stop) {
      counted = true;
      if ((gzipInflatedSize(bytes, limit) ?? 0) > limit) throw new LimitError(limitText);
    }
  }
  return { data: joined(chunks, kept), total };
}

export function joined(chunks: Uint8Array[], length: number): Uint8Array {
  if (chunks.length === 1 && chunks[0]!.length === length) return chunks[0]!;
  const whole = new Uint8Array(length);
  let at = 0;
  for (const chunk of chunks) {
    whole.set(chunk, at);
    at += chunk.length;
  }
  return whole;
}

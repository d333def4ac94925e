import { Decompress, decompress } from 'fzstd';
import { gunzipBounded, isGzip, joined } from '../archive/gzip_stream';
import { LimitError } from '../archive/archive_limits';
import { BlendFailure, blendInvalid } from './blend_failure';

export const BLEND_STORED_LIMIT = 512 * 1024 * 1024;
export const BLEND_UNPACKED_LIMIT = 1024 * 1024 * 1024;

const isZstd = (bytes: Uint8Array) => bytes.length >= 4 && bytes[0] === 0x28 && bytes[1] === 0xb5 && bytes[2] === 0x2f && bytes[3] === 0xfd;
const sizeLimit = () => new BlendFailure('blendSizeLimit');

// The file's bytes as saved, unpacked when compressed. The unpacked size is counted as it
// grows, so a small bomb stops at the limit instead of filling memory.
export function unpackBlend(bytes: Uint8Array, limit = BLEND_UNPACKED_LIMIT): Uint8Array {
  if (bytes.length > BLEND_STORED_LIMIT) throw sizeLimit();
  try {
    if (isZstd(bytes)) return unzstdBounded(bytes, limit);
    if (isGzip(bytes)) return gunzipBounded(bytes, limit, 'blendSizeLimit').data;
  } catch (error) {
    if (error instanceof BlendFailure) throw error;
    if (error instanceof LimitError) throw sizeLimit();
    throw blendInvalid();
  }
  return bytes;
}

interface FrameHeader {
  // Bytes of the frame header after the magic.
  headerLength: number;
  window: number;
  // The declared content size, or -1.
  content: number;
  checksum: boolean;
}

function littleEndian(bytes: Uint8Array, at: number, length: number): number {
  let value = 0;
  for (let i = length - 1; i >= 0; i--) value = value * 256 + bytes[at + i]!;
  return value;
}

function frameHeader(bytes: Uint8Array, at: number): FrameHeader {
  if (at + 1 > bytes.length) throw blendInvalid();
  const flags = bytes[at]!;
  const singleSegment = (flags >> 5) & 1;
  const dictionaryBytes = [0, 1, 2, 4][flags & 3]!;
  const sizeField = flags >> 6;
  const sizeBytes = sizeField ? 1 << sizeField : singleSegment;
  let cursor = at + 1;
  let window = 0;
  if (!singleSegment) {
    const descriptor = bytes[cursor++]!;
    const base = 2 ** (10 + (descriptor >> 3));
    window = base + (base / 8) * (descriptor & 7);
  }
  cursor += dictionaryBytes;
  if (cursor + sizeBytes > bytes.length) throw blendInvalid();
  const content = sizeBytes ? littleEndian(bytes, cursor, sizeBytes) + (sizeBytes === 2 ? 256 : 0) : -1;
  cursor += sizeBytes;
  return { headerLength: cursor - at, window: singleSegment ? content : window, content, checksum: ((flags >> 2) & 1) === 1 };
}

// The end of the frame whose blocks start at `at`.
function framesBlocksEnd(bytes: Uint8Array, at: number): number {
  for (;;) {
    if (at + 3 > bytes.length) throw blendInvalid();
    const header = littleEndian(bytes, at, 3);
    const type = (header >> 1) & 3;
    const size = header >>> 3;
    at += 3 + (type === 1 ? 1 : size);
    if (at > bytes.length || type === 3) throw blendInvalid();
    if (header & 1) return at;
  }
}

// Zstandard frames one at a time: each frame's declared window and size are checked against
// what is left of the limit before the decoder allocates them.
function unzstdBounded(bytes: Uint8Array, limit: number): Uint8Array {
  const chunks: Uint8Array[] = [];
  let total = 0;
  let at = 0;
  while (at < bytes.length) {
    if (at + 4 > bytes.length) throw blendInvalid();
    const magic = littleEndian(bytes, at, 4);
    if ((magic & 0xfffffff0) >>> 0 === 0x184d2a50) {
      at += 8 + littleEndian(bytes, at + 4, 4);
      continue;
    }
    if (magic !== 0xfd2fb528) throw blendInvalid();
    const header = frameHeader(bytes, at + 4);
    if (header.window > limit - total || header.content > limit - total) throw sizeLimit();
    const end = framesBlocksEnd(bytes, at + 4 + header.headerLength) + (header.checksum ? 4 : 0);
    if (end > bytes.length) throw blendInvalid();
    // A declared size within the budget is decoded in one piece (the decoder allocates just that);
    // the streaming decoder copies its whole window for every block.
    if (header.content >= 0) {
      const frame = decompress(bytes.subarray(at, end), new Uint8Array(header.content));
      total += frame.length;
      chunks.push(frame);
      at = end;
      continue;
    }
    const decoder = new Decompress((chunk) => {
      total += chunk.length;
      if (total > limit) throw sizeLimit();
      chunks.push(chunk.slice());
    });
    decoder.push(bytes.subarray(at, end), true);
    at = end;
  }
  return joined(chunks, total);
}

import { Unzlib } from 'fflate';
import { joined } from '../../workers/archive/gzip_stream';

export const GH_FILE_LIMIT = 32 * 1024 * 1024;
export const GH_UNPACKED_LIMIT = 256 * 1024 * 1024;
const MAX_DEPTH = 64;
// A piece this small inflates to at most about 1 MiB before the count is checked.
const PIECE = 1024;

export class GhFailure extends Error {}
const invalid = () => new GhFailure('ghInvalid');

export type GhValue = boolean | number | string | number[] | Uint8Array;

export interface GhItem {
  name: string;
  index: number;
  type: number;
  value: GhValue;
}

export interface GhChunk {
  name: string;
  index: number;
  items: GhItem[];
  chunks: GhChunk[];
}

// Inflates with a running count, so a small file cannot expand past the limit in memory.
export function inflateDefinition(bytes: Uint8Array, limit = GH_UNPACKED_LIMIT): Uint8Array {
  if (bytes.length > GH_FILE_LIMIT) throw new GhFailure('ghSizeLimit');
  if (bytes[0] === 0x3c) throw invalid();
  const chunks: Uint8Array[] = [];
  let total = 0;
  let ended = false;
  const inflater = new Unzlib((chunk, final) => {
    total += chunk.length;
    if (total > limit) throw new GhFailure('ghSizeLimit');
    chunks.push(chunk);
    if (final) ended = true;
  });
  try {
    for (let at = 0; at < bytes.length; at += PIECE) inflater.push(bytes.subarray(at, Math.min(bytes.length, at + PIECE)), at + PIECE >= bytes.length);
    if (bytes.length === 0) inflater.push(bytes, true);
  } catch (error) {
    throw error instanceof GhFailure ? error : invalid();
  }
  if (!ended) throw invalid();
  return joined(chunks, total);
}

const FIXED_FLOATS: Record<number, number> = { 50: 2, 60: 2, 51: 3, 52: 4, 61: 4, 70: 6, 71: 6, 72: 9, 73: 16 };
const GUID_ORDER = [3, 2, 1, 0, -1, 5, 4, -1, 7, 6, -1, 8, 9, -1, 10, 11, 12, 13, 14, 15];

// Reads the chunk archive: texts with 7-bit lengths, chunks of items and child chunks.
class ArchiveReader {
  private at = 0;
  private readonly view: DataView;
  private readonly decoder = new TextDecoder();

  constructor(private readonly bytes: Uint8Array) {
    this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  }

  private need(length: number): number {
    if (length < 0 || this.at + length > this.bytes.length) throw invalid();
    const start = this.at;
    this.at += length;
    return start;
  }

  private int32(): number {
    return this.view.getInt32(this.need(4), true);
  }

  private count(): number {
    const value = this.int32();
    if (value < 0) throw invalid();
    return value;
  }

  private float64s(n: number): number[] {
    const start = this.need(n * 8);
    return Array.from({ length: n }, (_, i) => this.view.getFloat64(start + i * 8, true));
  }

  private float32s(n: number): number[] {
    const start = this.need(n * 4);
    return Array.from({ length: n }, (_, i) => this.view.getFloat32(start + i * 4, true));
  }

  private int32s(n: number): number[] {
    return Array.from({ length: n }, () => this.int32());
  }

  text(): string {
    let length = 0;
    for (let shift = 0, i = 0; ; i++, shift += 7) {
      if (i === 5) throw invalid();
      const byte = this.bytes[this.need(1)]!;
      length += (byte & 0x7f) * 2 ** shift;
      if (!(byte & 0x80)) break;
    }
    const start = this.need(length);
    return this.decoder.decode(this.bytes.subarray(start, start + length));
  }

  private guid(): string {
    const start = this.need(16);
    return GUID_ORDER.map((i) => (i < 0 ? '-' : this.bytes[start + i]!.toString(16).padStart(2, '0'))).join('');
  }

  private value(type: number): GhValue {
    if (type in FIXED_FLOATS) return this.float64s(FIXED_FLOATS[type]!);
    switch (type) {
      case 1:
        return this.bytes[this.need(1)] !== 0;
      case 2:
        return this.bytes[this.need(1)]!;
      case 3:
      case 36:
        return this.int32();
      case 4:
      case 8:
        return Number(this.view.getBigInt64(this.need(8), true));
      case 5:
        return this.view.getFloat32(this.need(4), true);
      case 6:
        return this.view.getFloat64(this.need(8), true);
      case 7:
        return this.bytes.slice(this.need(16), this.at);
      case 9:
        return this.guid();
      case 10:
        return this.text();
      case 20:
      case 37: {
        const length = this.count();
        const start = this.need(length);
        return this.bytes.slice(start, start + length);
      }
      case 21:
        return this.float64s(this.count());
      case 30:
      case 32:
        return this.int32s(2);
      case 31:
      case 33:
        return this.float32s(2);
      case 34:
        return this.int32s(4);
      case 35:
        return this.float32s(4);
      case 80:
        return this.int32s(3);
      default:
        throw invalid();
    }
  }

  chunk(depth: number): GhChunk {
    if (depth > MAX_DEPTH) throw invalid();
    const name = this.text();
    const index = this.int32();
    const itemCount = this.count();
    const chunkCount = this.count();
    const items: GhItem[] = [];
    for (let i = 0; i < itemCount; i++) {
      const itemName = this.text();
      const itemIndex = this.int32();
      const type = this.int32();
      items.push({ name: itemName, index: itemIndex, type, value: this.value(type) });
    }
    const chunks: GhChunk[] = [];
    for (let i = 0; i < chunkCount; i++) chunks.push(this.chunk(depth + 1));
    return { name, index, items, chunks };
  }
}

// The root chunk of a .gh file's bytes.
export function readArchive(bytes: Uint8Array): GhChunk {
  const root = new ArchiveReader(inflateDefinition(bytes)).chunk(1);
  if (root.name !== 'Root') throw invalid();
  return root;
}

export const childChunk = (chunk: GhChunk | undefined, name: string) => chunk?.chunks.find((child) => child.name === name);
export const childChunks = (chunk: GhChunk | undefined, name: string) => chunk?.chunks.filter((child) => child.name === name) ?? [];
export const itemOf = (chunk: GhChunk | undefined, name: string, index?: number) =>
  chunk?.items.find((item) => item.name === name && (index === undefined || item.index === index));
export const itemsOf = (chunk: GhChunk | undefined, name: string) => chunk?.items.filter((item) => item.name === name) ?? [];

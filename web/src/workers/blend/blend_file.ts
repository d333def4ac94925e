import { BlendFailure, blendInvalid } from './blend_failure';
import { readSdna, type Sdna, type SdnaField, type SdnaStruct } from './blend_sdna';

export interface BlendBlock {
  index: number;
  code: string;
  // Where the block's data starts in the file, and its length.
  start: number;
  length: number;
  address: bigint;
  sdna: number;
  count: number;
  // The block that a "DATA" block belongs to (itself for every other block).
  owner: number;
}

const text = (bytes: Uint8Array, from: number, to: number) => String.fromCharCode(...bytes.subarray(from, to));
const unsupported = () => new BlendFailure('blendUnsupported');

interface Header {
  pointerSize: 4 | 8;
  little: boolean;
  version: number;
  length: number;
  large: boolean;
}

function readHeader(bytes: Uint8Array): Header {
  if (bytes.length < 12 || text(bytes, 0, 7) !== 'BLENDER') throw blendInvalid();
  const marker = text(bytes, 7, 8);
  let header: Omit<Header, 'version'> & { digits: string };
  if (marker === '_' || marker === '-') {
    header = { pointerSize: marker === '_' ? 4 : 8, little: bytes[8] === 0x76, digits: text(bytes, 9, 12), length: 12, large: false };
  } else {
    if (bytes.length < 17 || text(bytes, 7, 9) !== '17' || text(bytes, 9, 10) !== '-' || text(bytes, 10, 12) !== '01') throw unsupported();
    header = { pointerSize: 8, little: bytes[12] === 0x76, digits: text(bytes, 13, 17), length: 17, large: true };
  }
  if (!/^\d+$/.test(header.digits)) throw blendInvalid();
  return { ...header, version: Number(header.digits) };
}

// An open .blend file: its blocks, the old-address index and the structure description.
export class BlendFile {
  readonly view: DataView;
  readonly little: boolean;
  readonly pointerSize: 4 | 8;
  readonly version: number;
  readonly blocks: BlendBlock[] = [];
  readonly sdna: Sdna;
  private readonly byAddress = new Map<bigint, BlendBlock[]>();

  constructor(readonly bytes: Uint8Array) {
    const header = readHeader(bytes);
    this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    this.little = header.little;
    this.pointerSize = header.pointerSize;
    this.version = header.version;
    this.walkBlocks(header);
    const dna = this.blocks.find((block) => block.code === 'DNA1');
    if (!dna) throw blendInvalid();
    this.sdna = readSdna(this.view, dna.start, dna.start + dna.length, this.little, this.pointerSize);
  }

  get versionText(): string {
    return `${Math.floor(this.version / 100)}.${this.version % 100}`;
  }

  private walkBlocks(header: Header): void {
    const headerSize = header.large ? 32 : header.pointerSize === 8 ? 24 : 20;
    const view = this.view;
    const little = this.little;
    let at = header.length;
    while (at + headerSize <= this.bytes.length) {
      // Two-letter codes are stored as numbers: big-endian files put their NULs first.
      const code = text(this.bytes, at, at + 4).replace(/\0/g, '');
      if (code === 'ENDB') return;
      let length: number, address: bigint, sdna: number, count: number;
      if (header.large) {
        sdna = view.getInt32(at + 4, little);
        address = view.getBigUint64(at + 8, little);
        length = Number(view.getBigInt64(at + 16, little));
        count = Number(view.getBigInt64(at + 24, little));
      } else {
        length = view.getInt32(at + 4, little);
        address = header.pointerSize === 8 ? view.getBigUint64(at + 8, little) : BigInt(view.getUint32(at + 8, little));
        sdna = view.getInt32(at + 8 + header.pointerSize, little);
        count = view.getInt32(at + 12 + header.pointerSize, little);
      }
      const start = at + headerSize;
      if (length < 0 || start + length > this.bytes.length) throw blendInvalid();
      const index = this.blocks.length;
      const owner = code === 'DATA' && index > 0 ? this.blocks[index - 1]!.owner : index;
      const block: BlendBlock = { index, code, start, length, address, sdna, count, owner };
      this.blocks.push(block);
      const shared = this.byAddress.get(address);
      if (shared) shared.push(block);
      else this.byAddress.set(address, [block]);
      at = start + length;
    }
  }

  // The block an old address names, seen from the block holding the pointer: with several
  // candidates the one of the same owner wins, else the first after the pointer, else the last.
  resolve(address: bigint, from: BlendBlock): BlendBlock | null {
    if (address === 0n) return null;
    const candidates = this.byAddress.get(address);
    if (!candidates) return null;
    if (candidates.length === 1) return candidates[0]!;
    return (
      candidates.find((block) => block.owner === from.owner) ??
      candidates.find((block) => block.index > from.index) ??
      candidates[candidates.length - 1]!
    );
  }

  structOf(block: BlendBlock): SdnaStruct | null {
    return block.sdna > 0 ? (this.sdna.structs[block.sdna] ?? null) : null;
  }

  struct(name: string): SdnaStruct {
    const struct = this.sdna.byName.get(name);
    if (!struct) throw unsupported();
    return struct;
  }

  // The first structure of a block, as the block declares it.
  recordOf(block: BlendBlock, fallback?: string): BlendRecord | null {
    const struct = this.structOf(block) ?? (fallback ? this.struct(fallback) : null);
    if (!struct || struct.size > block.length) return null;
    return new BlendRecord(this, block, block.start, struct);
  }

  // Every structure of the block, for blocks that hold arrays of them.
  recordsOf(block: BlendBlock, structName: string): BlendRecord[] {
    const struct = this.structOf(block) ?? this.struct(structName);
    const count = Math.min(block.count, Math.floor(block.length / Math.max(1, struct.size)));
    return Array.from({ length: Math.max(0, count) }, (_, i) => new BlendRecord(this, block, block.start + i * struct.size, struct));
  }

  pointerAt(at: number): bigint {
    return this.pointerSize === 8 ? this.view.getBigUint64(at, this.little) : BigInt(this.view.getUint32(at, this.little));
  }

  // A typed array copied out of a block; null when the block is shorter than asked.
  floats(block: BlendBlock, count: number, from = 0): Float32Array | null {
    if (from + count * 4 > block.length) return null;
    const out = new Float32Array(count);
    for (let i = 0; i < count; i++) out[i] = this.view.getFloat32(block.start + from + i * 4, this.little);
    return out;
  }

  ints(block: BlendBlock, count: number): Int32Array | null {
    if (count * 4 > block.length) return null;
    const out = new Int32Array(count);
    for (let i = 0; i < count; i++) out[i] = this.view.getInt32(block.start + i * 4, this.little);
    return out;
  }
}

const VALUE_READERS: Record<string, (view: DataView, at: number, little: boolean) => number> = {
  float: (view, at, little) => view.getFloat32(at, little),
  double: (view, at, little) => view.getFloat64(at, little),
  int: (view, at, little) => view.getInt32(at, little),
  int32_t: (view, at, little) => view.getInt32(at, little),
  uint: (view, at, little) => view.getUint32(at, little),
  uint32_t: (view, at, little) => view.getUint32(at, little),
  short: (view, at, little) => view.getInt16(at, little),
  int16_t: (view, at, little) => view.getInt16(at, little),
  ushort: (view, at, little) => view.getUint16(at, little),
  uint16_t: (view, at, little) => view.getUint16(at, little),
  char: (view, at) => view.getUint8(at),
  uchar: (view, at) => view.getUint8(at),
  uint8_t: (view, at) => view.getUint8(at),
  int8_t: (view, at) => view.getInt8(at),
  int64_t: (view, at, little) => Number(view.getBigInt64(at, little)),
  uint64_t: (view, at, little) => Number(view.getBigUint64(at, little)),
};

const BY_SIZE: Record<number, (view: DataView, at: number, little: boolean) => number> = {
  4: VALUE_READERS.int!,
  2: VALUE_READERS.short!,
  1: VALUE_READERS.uchar!,
};

// One structure in a block, read field by field through the file's description.
export class BlendRecord {
  constructor(
    readonly file: BlendFile,
    readonly block: BlendBlock,
    readonly at: number,
    readonly struct: SdnaStruct,
  ) {}

  has(name: string): boolean {
    return this.struct.fields.has(name);
  }

  field(name: string): SdnaField {
    const field = this.struct.fields.get(name);
    if (!field) throw blendInvalid();
    return field;
  }

  number(name: string, element = 0): number {
    const field = this.field(name);
    if (field.pointer) throw blendInvalid();
    const size = field.size / field.count;
    const read = VALUE_READERS[field.type] ?? BY_SIZE[size];
    if (!read || element >= field.count) throw blendInvalid();
    return read(this.file.view, this.at + field.offset + element * size, this.file.little);
  }

  numbers(name: string): number[] {
    return Array.from({ length: this.field(name).count }, (_, i) => this.number(name, i));
  }

  // A number when the field exists, else the fallback.
  numberOr(name: string, fallback: number): number {
    return this.has(name) ? this.number(name) : fallback;
  }

  string(name: string): string {
    const field = this.field(name);
    const start = this.at + field.offset;
    const bytes = this.file.bytes.subarray(start, start + field.size);
    const end = bytes.indexOf(0);
    return new TextDecoder().decode(end < 0 ? bytes : bytes.subarray(0, end));
  }

  pointer(name: string, element = 0): bigint {
    const field = this.field(name);
    if (!field.pointer || element >= field.count) throw blendInvalid();
    return this.file.pointerAt(this.at + field.offset + element * this.file.pointerSize);
  }

  target(name: string, element = 0): BlendBlock | null {
    return this.file.resolve(this.pointer(name, element), this.block);
  }

  // The structure a pointer field names, typed by its block (or the field's type for raw data).
  deref(name: string, element = 0): BlendRecord | null {
    const block = this.target(name, element);
    if (!block) return null;
    const struct = this.file.structOf(block) ?? this.file.sdna.byName.get(this.field(name).type) ?? null;
    if (!struct || struct.size > block.length) return null;
    return new BlendRecord(this.file, block, block.start, struct);
  }

  // A structure embedded in this one.
  inner(name: string): BlendRecord {
    const field = this.field(name);
    const struct = this.file.sdna.byName.get(field.type);
    if (field.pointer || !struct) throw blendInvalid();
    return new BlendRecord(this.file, this.block, this.at + field.offset, struct);
  }

  // The items of a list whose head is the field `name`, followed through "next"; a cycle ends it.
  list(name: string): BlendRecord[] {
    const items: BlendRecord[] = [];
    const seen = new Set<string>();
    let item = this.inner(name).deref('first');
    while (item) {
      const key = `${item.block.index}:${item.at}`;
      if (seen.has(key)) break;
      seen.add(key);
      items.push(item);
      item = item.linkHolder().deref('next');
    }
    return items;
  }

  // The record holding this one's "next" link: itself, or its leading embedded header.
  private linkHolder(): BlendRecord {
    let record: BlendRecord = this;
    for (let depth = 0; depth < 4 && !record.has('next'); depth++) {
      const first = record.struct.order[0];
      if (!first || first.pointer || !record.file.sdna.byName.has(first.type)) break;
      record = record.inner(first.name);
    }
    return record;
  }

  // The ID name without its two-letter kind prefix.
  idName(): string {
    return this.inner('id').string('name').slice(2);
  }
}

// One numeric field (every element of it) across an array of structures, read in one pass:
// mesh arrays hold millions of entries.
export function readColumn(file: BlendFile, block: BlendBlock, struct: SdnaStruct, name: string, count: number): Float64Array | null {
  const field = struct.fields.get(name);
  if (!field || field.pointer || count * struct.size > block.length) return null;
  const size = field.size / field.count;
  const read = VALUE_READERS[field.type] ?? BY_SIZE[size];
  if (!read) return null;
  const out = new Float64Array(count * field.count);
  for (let i = 0, o = 0; i < count; i++) {
    const at = block.start + i * struct.size + field.offset;
    for (let e = 0; e < field.count; e++) out[o++] = read(file.view, at + e * size, file.little);
  }
  return out;
}

// The text a char pointer names, up to its NUL.
export function stringAt(file: BlendFile, block: BlendBlock | null): string {
  if (!block) return '';
  const bytes = file.bytes.subarray(block.start, block.start + block.length);
  const end = bytes.indexOf(0);
  return new TextDecoder().decode(end < 0 ? bytes : bytes.subarray(0, end));
}

import { joined } from '../../src/workers/archive/gzip_stream';

// A writer of small .blend files with a minimal structure description of its own, for the
// reader's tests: every layout the reader knows (pointer sizes, byte orders, both header
// forms, legacy and attribute meshes) can be made without Blender.

type Value = number | bigint | string | readonly number[] | readonly bigint[] | Values;
export interface Values {
  [field: string]: Value;
}

interface Decl {
  type: string;
  declared: string;
  name: string;
  pointer: boolean;
  count: number;
}

const BASE_SIZES: Record<string, number> = { char: 1, uchar: 1, int8_t: 1, short: 2, ushort: 2, int: 4, uint: 4, float: 4, double: 8, int64_t: 8, void: 0 };

export interface BlendWriterOptions {
  pointerSize?: 4 | 8;
  little?: boolean;
  // The 17-byte header with 32-byte block headers.
  large?: boolean;
  // Three digits for the classic header, four for the large one.
  version?: string;
}

interface Block {
  code: string;
  sdna: number;
  data: Uint8Array;
  address: bigint;
  count: number;
}

export class BlendWriter {
  readonly pointerSize: 4 | 8;
  readonly little: boolean;
  private readonly structs = new Map<string, { decls: Decl[]; size: number; index: number }>();
  private readonly blocks: Block[] = [];
  private nextAddress = 0x10000n;

  constructor(private readonly options: BlendWriterOptions = {}) {
    this.pointerSize = options.large ? 8 : (options.pointerSize ?? 8);
    this.little = options.little ?? true;
    this.define('Link', ['void *next', 'void *prev']);
  }

  define(name: string, fields: string[]): this {
    const decls = fields.map((field) => {
      const [type, declared] = field.split(/ (?=[^ ]+$)/) as [string, string];
      const pointer = declared.startsWith('*') || declared.startsWith('(*');
      let count = 1;
      for (const match of declared.matchAll(/\[(\d+)\]/g)) count *= Number(match[1]);
      const name = declared.replace(/^[(*]+/, '').replace(/\)\(.*$/, '').replace(/\[.*$/, '');
      return { type, declared, name, pointer, count };
    });
    const size = decls.reduce((sum, decl) => sum + this.fieldSize(decl), 0);
    this.structs.set(name, { decls, size, index: this.structs.size });
    return this;
  }

  private typeSize(type: string): number {
    return BASE_SIZES[type] ?? this.structs.get(type)?.size ?? 0;
  }

  private fieldSize(decl: Decl): number {
    return (decl.pointer ? this.pointerSize : this.typeSize(decl.type)) * decl.count;
  }

  size(struct: string): number {
    return this.structs.get(struct)!.size;
  }

  address(): bigint {
    this.nextAddress += 0x100n;
    return this.nextAddress;
  }

  encode(struct: string, values: Values): Uint8Array {
    const described = this.structs.get(struct);
    if (!described) throw new Error(`no struct ${struct}`);
    const bytes = new Uint8Array(described.size);
    const view = new DataView(bytes.buffer);
    let offset = 0;
    for (const decl of described.decls) {
      const value = values[decl.name];
      const size = this.fieldSize(decl);
      if (value !== undefined) this.writeField(view, bytes, offset, decl, value);
      offset += size;
    }
    return bytes;
  }

  private writeField(view: DataView, bytes: Uint8Array, offset: number, decl: Decl, value: Value): void {
    if (decl.pointer) {
      const list = (Array.isArray(value) ? value : [value]) as bigint[];
      list.forEach((pointer, i) => this.writePointer(view, offset + i * this.pointerSize, pointer));
    } else if (typeof value === 'string') {
      bytes.set(new TextEncoder().encode(value).subarray(0, decl.count - 1), offset);
    } else if (this.structs.has(decl.type)) {
      bytes.set(this.encode(decl.type, value as Values), offset);
    } else {
      const list = (Array.isArray(value) ? value : [value]) as number[];
      const size = this.typeSize(decl.type);
      list.forEach((number, i) => this.writeNumber(view, offset + i * size, decl.type, number));
    }
  }

  private writePointer(view: DataView, at: number, pointer: bigint): void {
    if (this.pointerSize === 8) view.setBigUint64(at, pointer, this.little);
    else view.setUint32(at, Number(pointer), this.little);
  }

  private writeNumber(view: DataView, at: number, type: string, value: number): void {
    const little = this.little;
    switch (type) {
      case 'float':
        return view.setFloat32(at, value, little);
      case 'double':
        return view.setFloat64(at, value, little);
      case 'int':
      case 'uint':
        return view.setInt32(at, value, little);
      case 'short':
      case 'ushort':
        return view.setInt16(at, value, little);
      case 'int64_t':
        return view.setBigInt64(at, BigInt(value), little);
      default:
        return view.setUint8(at, value);
    }
  }

  // A block of one or more structures; answers its address.
  add(code: string, struct: string, records: Values | Values[], address = this.address()): bigint {
    const list = Array.isArray(records) ? records : [records];
    const parts = list.map((values) => this.encode(struct, values));
    const data = joined(parts, parts.reduce((sum, part) => sum + part.length, 0));
    this.blocks.push({ code, sdna: this.structs.get(struct)!.index, data, address, count: list.length });
    return address;
  }

  // A block of raw data (structure number 0).
  raw(data: Uint8Array, count = 1, address = this.address()): bigint {
    this.blocks.push({ code: 'DATA', sdna: 0, data, address, count });
    return address;
  }

  floats(values: readonly number[]): bigint {
    const view = new DataView(new ArrayBuffer(values.length * 4));
    values.forEach((value, i) => view.setFloat32(i * 4, value, this.little));
    return this.raw(new Uint8Array(view.buffer), values.length);
  }

  ints(values: readonly number[]): bigint {
    const view = new DataView(new ArrayBuffer(values.length * 4));
    values.forEach((value, i) => view.setInt32(i * 4, value, this.little));
    return this.raw(new Uint8Array(view.buffer), values.length);
  }

  pointers(values: readonly bigint[]): bigint {
    const view = new DataView(new ArrayBuffer(values.length * this.pointerSize));
    values.forEach((value, i) => this.writePointer(view, i * this.pointerSize, value));
    return this.raw(new Uint8Array(view.buffer), values.length);
  }

  text(value: string): bigint {
    return this.raw(new TextEncoder().encode(`${value}\0`));
  }

  private dna(): Uint8Array {
    const names: string[] = [];
    const nameIndex = new Map<string, number>();
    const types = [...Object.keys(BASE_SIZES), ...this.structs.keys()];
    const parts: number[] = [];
    const push = (...bytes: number[]) => parts.push(...bytes);
    const int32 = (value: number) => {
      const view = new DataView(new ArrayBuffer(4));
      view.setInt32(0, value, this.little);
      push(...new Uint8Array(view.buffer));
    };
    const int16 = (value: number) => {
      const view = new DataView(new ArrayBuffer(2));
      view.setInt16(0, value, this.little);
      push(...new Uint8Array(view.buffer));
    };
    const word = (tag: string) => push(...new TextEncoder().encode(tag));
    const align = () => {
      while (parts.length % 4) push(0);
    };
    const strings = (list: string[]) => list.forEach((entry) => push(...new TextEncoder().encode(entry), 0));
    for (const struct of this.structs.values()) {
      for (const decl of struct.decls) {
        if (!nameIndex.has(decl.declared)) {
          nameIndex.set(decl.declared, names.length);
          names.push(decl.declared);
        }
      }
    }
    word('SDNA');
    word('NAME');
    int32(names.length);
    strings(names);
    align();
    word('TYPE');
    int32(types.length);
    strings(types);
    align();
    word('TLEN');
    types.forEach((type) => int16(this.typeSize(type)));
    align();
    word('STRC');
    int32(this.structs.size);
    for (const [name, struct] of this.structs) {
      int16(types.indexOf(name));
      int16(struct.decls.length);
      for (const decl of struct.decls) {
        int16(types.indexOf(decl.type));
        int16(nameIndex.get(decl.declared)!);
      }
    }
    return Uint8Array.from(parts);
  }

  bytes(options: { dna?: boolean; end?: boolean } = {}): Uint8Array {
    const blocks = [...this.blocks];
    if (options.dna !== false) blocks.push({ code: 'DNA1', sdna: 0, data: this.dna(), address: 0n, count: 1 });
    const version = this.options.version ?? (this.options.large ? '0405' : '304');
    const header = this.options.large
      ? `BLENDER17-01${this.little ? 'v' : 'V'}${version}`
      : `BLENDER${this.pointerSize === 8 ? '-' : '_'}${this.little ? 'v' : 'V'}${version}`;
    const chunks: Uint8Array[] = [new TextEncoder().encode(header)];
    for (const block of blocks) chunks.push(this.blockHeader(block.code, block.data.length, block.address, block.sdna, block.count), block.data);
    if (options.end !== false) chunks.push(this.blockHeader('ENDB', 0, 0n, 0, 0));
    return joined(chunks, chunks.reduce((sum, chunk) => sum + chunk.length, 0));
  }

  private blockHeader(code: string, length: number, address: bigint, sdna: number, count: number): Uint8Array {
    const large = this.options.large === true;
    const size = large ? 32 : this.pointerSize === 8 ? 24 : 20;
    const bytes = new Uint8Array(size);
    const view = new DataView(bytes.buffer);
    bytes.set(new TextEncoder().encode(code.padEnd(4, '\0')), 0);
    if (large) {
      view.setInt32(4, sdna, this.little);
      view.setBigUint64(8, address, this.little);
      view.setBigInt64(16, BigInt(length), this.little);
      view.setBigInt64(24, BigInt(count), this.little);
    } else {
      view.setInt32(4, length, this.little);
      this.writePointer(view, 8, address);
      view.setInt32(8 + this.pointerSize, sdna, this.little);
      view.setInt32(12 + this.pointerSize, count, this.little);
    }
    return bytes;
  }
}

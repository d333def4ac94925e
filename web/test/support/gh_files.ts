import { zlibSync } from 'fflate';

// A writer of Grasshopper chunk archives for the reader's tests.
export type GhTestValue =
  | { type: 1; value: boolean }
  | { type: 3 | 36; value: number }
  | { type: 6; value: number }
  | { type: 9; value: string }
  | { type: 10; value: string }
  | { type: 20; value: Uint8Array }
  | { type: 35; value: [number, number, number, number] }
  | { type: 80; value: [number, number, number] }
  | { type: number; raw: number[] };

export interface GhTestItem {
  name: string;
  index?: number;
  item: GhTestValue;
}

export interface GhTestChunk {
  name: string;
  index?: number;
  items?: GhTestItem[];
  chunks?: GhTestChunk[];
}

class Bytes {
  private readonly values: number[] = [];
  push(bytes: ArrayLike<number>) {
    for (let i = 0; i < bytes.length; i++) this.values.push(bytes[i]!);
  }
  int32(value: number) {
    this.values.push(value & 255, (value >> 8) & 255, (value >> 16) & 255, (value >>> 24) & 255);
  }
  float(value: number, size: 4 | 8) {
    this.push(new Uint8Array((size === 4 ? new Float32Array([value]) : new Float64Array([value])).buffer));
  }
  // A 7-bit length (as many bytes as needed) and the UTF-8 bytes.
  text(value: string) {
    const bytes = new TextEncoder().encode(value);
    let rest = bytes.length;
    do {
      const byte = rest & 0x7f;
      rest = Math.floor(rest / 128);
      this.values.push(rest > 0 ? byte | 0x80 : byte);
    } while (rest > 0);
    this.push(bytes);
  }
  bytes(): Uint8Array {
    return Uint8Array.from(this.values);
  }
}

// GUID text in the reader's byte order: 3 2 1 0 - 5 4 - 7 6 - 8 9 - 10..15.
function guidBytes(text: string): number[] {
  const hex = text.replace(/-/g, '');
  const shown = Array.from({ length: 16 }, (_, i) => parseInt(hex.slice(i * 2, i * 2 + 2), 16));
  const order = [3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15];
  const bytes = new Array<number>(16);
  order.forEach((at, i) => (bytes[at] = shown[i]!));
  return bytes;
}

function writeValue(out: Bytes, item: GhTestValue) {
  if ('raw' in item) return out.push(item.raw);
  switch (item.type) {
    case 1:
      return out.push([item.value ? 1 : 0]);
    case 3:
    case 36:
      return out.int32(item.value as number);
    case 6:
      return out.float(item.value as number, 8);
    case 9:
      return out.push(guidBytes(item.value as string));
    case 10:
      return out.text(item.value as string);
    case 20:
      out.int32((item.value as Uint8Array).length);
      return out.push(item.value as Uint8Array);
    case 35:
      return (item.value as number[]).forEach((v) => out.float(v, 4));
    case 80:
      return (item.value as number[]).forEach((v) => out.int32(v));
  }
}

function writeChunk(out: Bytes, chunk: GhTestChunk) {
  out.text(chunk.name);
  out.int32(chunk.index ?? 0);
  out.int32(chunk.items?.length ?? 0);
  out.int32(chunk.chunks?.length ?? 0);
  for (const { name, index, item } of chunk.items ?? []) {
    out.text(name);
    out.int32(index ?? 0);
    out.int32(item.type);
    writeValue(out, item);
  }
  for (const child of chunk.chunks ?? []) writeChunk(out, child);
}

export function archiveBytes(root: GhTestChunk): Uint8Array {
  const out = new Bytes();
  writeChunk(out, root);
  return out.bytes();
}

export const ghFile = (root: GhTestChunk): Uint8Array => zlibSync(archiveBytes(root));

// Helpers for the usual shapes.
export const textItem = (name: string, value: string, index = 0): GhTestItem => ({ name, index, item: { type: 10, value } });
export const guidItem = (name: string, value: string, index = 0): GhTestItem => ({ name, index, item: { type: 9, value } });
export const bounds = (rect: [number, number, number, number]): GhTestChunk => ({ name: 'Attributes', items: [{ name: 'Bounds', item: { type: 35, value: rect } }] });

export const guid = (n: number) => `00000000-0000-0000-0000-${n.toString(16).padStart(12, '0')}`;

export function paramChunk(kind: 'param_input' | 'param_output', id: number, rect: [number, number, number, number], sources: number[] = [], nick = ''): GhTestChunk {
  return {
    name: kind,
    items: [guidItem('InstanceGuid', guid(id)), textItem('Name', nick), textItem('NickName', nick), ...sources.map((source, i) => guidItem('Source', guid(source), i))],
    chunks: [bounds(rect)],
  };
}

export function objectChunk(container: GhTestChunk['items'], chunks: GhTestChunk[] = [], name = ''): GhTestChunk {
  return { name: 'Object', items: name ? [textItem('Name', name)] : [], chunks: [{ name: 'Container', items: container, chunks }] };
}

export function definitionFile(objects: GhTestChunk[], extra: { thumbnail?: Uint8Array; name?: string } = {}): GhTestChunk {
  return {
    name: 'Root',
    chunks: [
      {
        name: 'Definition',
        items: [{ name: 'plugin_version', item: { type: 80, value: [1, 0, 7] } }],
        chunks: [
          { name: 'DefinitionProperties', items: [textItem('Name', extra.name ?? 'demo.gh')] },
          { name: 'DefinitionObjects', items: [{ name: 'ObjectCount', item: { type: 3, value: objects.length } }], chunks: objects },
        ],
      },
      ...(extra.thumbnail ? [{ name: 'Thumbnail', items: [{ name: 'Thumbnail', item: { type: 20 as const, value: extra.thumbnail } }] }] : []),
    ],
  };
}

// A definition of n copies of one object, written once and repeated: large files stay cheap.
export function manyObjects(n: number, object: GhTestChunk): Uint8Array {
  const out = new Bytes();
  for (const name of ['Root', 'Definition']) {
    out.text(name);
    [0, 0, 1].forEach((value) => out.int32(value));
  }
  out.text('DefinitionObjects');
  [0, 0, n].forEach((value) => out.int32(value));
  const head = out.bytes();
  const one = archiveBytes(object);
  const whole = new Uint8Array(head.length + one.length * n);
  whole.set(head);
  for (let i = 0; i < n; i++) whole.set(one, head.length + i * one.length);
  return zlibSync(whole);
}

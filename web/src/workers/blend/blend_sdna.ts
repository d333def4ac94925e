import { blendInvalid } from './blend_failure';

export interface SdnaField {
  name: string;
  type: string;
  pointer: boolean;
  offset: number;
  size: number;
  // The product of the field's array sizes (1 for a single value).
  count: number;
}

export interface SdnaStruct {
  name: string;
  size: number;
  fields: Map<string, SdnaField>;
  // Fields in declaration order.
  order: SdnaField[];
}

export interface Sdna {
  structs: SdnaStruct[];
  byName: Map<string, SdnaStruct>;
  typeSize: Map<string, number>;
}

interface Cursor {
  at: number;
}

// The file's own description of its structures, from the "DNA1" block.
export function readSdna(view: DataView, start: number, end: number, little: boolean, pointerSize: number): Sdna {
  const bytes = new Uint8Array(view.buffer, view.byteOffset, view.byteLength);
  const cursor: Cursor = { at: start };
  const align = () => {
    cursor.at = start + Math.ceil((cursor.at - start) / 4) * 4;
  };
  const int32 = () => {
    if (cursor.at + 4 > end) throw blendInvalid();
    const value = view.getInt32(cursor.at, little);
    cursor.at += 4;
    return value;
  };
  const int16 = () => {
    if (cursor.at + 2 > end) throw blendInvalid();
    const value = view.getInt16(cursor.at, little);
    cursor.at += 2;
    return value;
  };
  const tag = (expected: string) => {
    align();
    if (cursor.at + 4 > end || String.fromCharCode(...bytes.subarray(cursor.at, cursor.at + 4)) !== expected) throw blendInvalid();
    cursor.at += 4;
  };
  const names = (count: number) => {
    if (count < 0 || count > end - cursor.at) throw blendInvalid();
    const decoder = new TextDecoder();
    const list: string[] = [];
    for (let i = 0; i < count; i++) {
      const stop = bytes.indexOf(0, cursor.at);
      if (stop < 0 || stop >= end) throw blendInvalid();
      list.push(decoder.decode(bytes.subarray(cursor.at, stop)));
      cursor.at = stop + 1;
    }
    return list;
  };

  tag('SDNA');
  tag('NAME');
  const fieldNames = names(int32());
  tag('TYPE');
  const typeNames = names(int32());
  tag('TLEN');
  const typeLengths = typeNames.map(() => int16());
  tag('STRC');
  const structCount = int32();
  if (structCount <= 0 || structCount > (end - cursor.at) / 4) throw blendInvalid();
  const typeSize = new Map(typeNames.map((name, i) => [name, typeLengths[i]!]));
  const structs: SdnaStruct[] = [];
  for (let s = 0; s < structCount; s++) {
    const typeNumber = int16();
    const fieldCount = int16();
    const name = typeNames[typeNumber];
    if (name === undefined || fieldCount < 0) throw blendInvalid();
    const fields = new Map<string, SdnaField>();
    const order: SdnaField[] = [];
    let offset = 0;
    for (let f = 0; f < fieldCount; f++) {
      const type = typeNames[int16()];
      const declared = fieldNames[int16()];
      if (type === undefined || declared === undefined) throw blendInvalid();
      const field = describeField(declared, type, offset, pointerSize, typeSize.get(type) ?? 0);
      offset += field.size;
      fields.set(field.name, field);
      order.push(field);
    }
    structs.push({ name, size: typeLengths[typeNumber]!, fields, order });
  }
  return { structs, byName: new Map(structs.map((struct) => [struct.name, struct])), typeSize };
}

function describeField(declared: string, type: string, offset: number, pointerSize: number, typeLength: number): SdnaField {
  const pointer = declared.startsWith('*') || declared.startsWith('(*');
  let count = 1;
  for (const match of declared.matchAll(/\[(\d+)\]/g)) count *= Number(match[1]);
  const name = declared
    .replace(/^[(*]+/, '')
    .replace(/\)\(.*$/, '')
    .replace(/\[.*$/, '');
  return { name, type, pointer, offset, size: (pointer ? pointerSize : typeLength) * count, count };
}

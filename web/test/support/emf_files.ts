// Small EMF files carrying EMF+ records, written here byte by byte.

export const PIXEL_FORMAT = { rgb24: 0x00021808, rgb32: 0x00022009, argb: 0x0026200a, pargb: 0x000e200b } as const;

function bytesOf(words: Array<[number, 2 | 4]>): number[] {
  const out: number[] = [];
  for (const [value, size] of words) for (let i = 0; i < size; i++) out.push((value >>> (8 * i)) & 0xff);
  return out;
}

export function plusRecord(type: number, flags: number, data: number[], sizeOverride?: number): number[] {
  return [...bytesOf([[type, 2], [flags, 2], [sizeOverride ?? 12 + data.length, 4], [data.length, 4]]), ...data];
}

export interface BitmapSpec {
  width: number;
  height: number;
  format: number;
  stride: number;
  // The pixel rows as stored.
  pixels: number[];
  dataType?: number;
  bitmapType?: number;
}

export function imageObject(id: number, bitmap: BitmapSpec, flags = 0): number[] {
  const header = bytesOf([
    [0xdbc01002, 4],
    [bitmap.dataType ?? 1, 4],
    [bitmap.width, 4],
    [bitmap.height, 4],
    [bitmap.stride, 4],
    [bitmap.format, 4],
    [bitmap.bitmapType ?? 0, 4],
  ]);
  return plusRecord(0x4008, flags | (5 << 8) | id, [...header, ...bitmap.pixels]);
}

export const drawImage = (id: number) => plusRecord(0x401a, id, new Array(28).fill(0));

export function emfRecord(type: number, body: number[]): number[] {
  return [...bytesOf([[type, 4], [8 + body.length, 4]]), ...body];
}

export function plusComment(records: number[][]): number[] {
  const inner = records.flat();
  return emfRecord(70, [...bytesOf([[4 + inner.length, 4], [0x2b464d45, 4]]), ...inner]);
}

// A header, the comments, an end record.
export function emf(...records: number[][]): Uint8Array {
  return Uint8Array.from([...emfRecord(1, new Array(80).fill(0)), ...records.flat(), ...emfRecord(14, new Array(12).fill(0))]);
}

// One drawn bitmap: the common case.
export const singleBitmapEmf = (bitmap: BitmapSpec, id = 0) => emf(plusComment([imageObject(id, bitmap), drawImage(id)]));

// A width × height picture of one opaque colour, 32-bit ARGB.
export function solidBitmap(width: number, height: number, bgra = [0x10, 0x20, 0x30, 0xff]): BitmapSpec {
  return { width, height, format: PIXEL_FORMAT.argb, stride: width * 4, pixels: new Array(width * height).fill(bgra).flat() };
}

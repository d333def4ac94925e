import { readFileSync } from 'node:fs';

// Embedded OpenType containers (version 2.1, uncompressed) around a font file, with the fsType
// embedding permissions chosen by the test.

const utf16 = (text: string) => {
  const bytes = new Uint8Array(text.length * 2);
  for (let i = 0; i < text.length; i++) new DataView(bytes.buffer).setUint16(i * 2, text.charCodeAt(i), true);
  return bytes;
};

export interface EotOptions {
  permissions?: number;
  familyName?: string;
  styleName?: string;
  weight?: number;
  italic?: boolean;
}

export function eotWrap(font: Uint8Array, options: EotOptions = {}): Uint8Array {
  const names = [options.familyName ?? 'Test Sans', options.styleName ?? 'Regular', 'Version 1.0', options.familyName ?? 'Test Sans', ''].map(utf16);
  const namesSize = names.reduce((sum, name) => sum + 4 + name.length, 0);
  const headerSize = 80 + namesSize;
  const out = new Uint8Array(headerSize + font.length);
  const view = new DataView(out.buffer);
  view.setUint32(0, out.length, true);
  view.setUint32(4, font.length, true);
  view.setUint32(8, 0x00020001, true);
  view.setUint32(12, 0, true);
  out[26] = 1; // charset
  out[27] = options.italic ? 1 : 0;
  view.setUint32(28, options.weight ?? 400, true);
  view.setUint16(32, options.permissions ?? 0, true);
  view.setUint16(34, 0x504c, true);
  let at = 82;
  for (const name of names) {
    view.setUint16(at - 2, 0, true); // padding before each name
    view.setUint16(at, name.length, true);
    out.set(name, at + 2);
    at += 4 + name.length;
  }
  out.set(font, headerSize);
  return out;
}

export const DEJAVU = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
export const dejavuSans = () => new Uint8Array(readFileSync(DEJAVU));

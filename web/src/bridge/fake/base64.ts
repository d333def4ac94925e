import { CommandError } from './os_error';

// Strict standard base64 with the native decoder's error texts: canonical padding,
// no white space, no stray bits in the last symbol.

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const VALUE = new Map([...ALPHABET].map((char, index) => [char.charCodeAt(0), index]));
const PAD = 0x3d;

const invalidSymbol = (byte: number, offset: number) => new CommandError(`Invalid symbol ${byte}, offset ${offset}.`);

export function decodeBase64(text: string): Uint8Array {
  const input = new TextEncoder().encode(text);
  let symbols = 0;
  let pads = 0;
  let firstPad = 0;
  input.forEach((byte, i) => {
    if (byte === PAD) {
      // Padding may only close the last quad, from its third place on.
      if (i % 4 < 2) throw invalidSymbol(PAD, i);
      if (pads++ === 0) firstPad = i;
      return;
    }
    if (pads > 0) throw invalidSymbol(PAD, firstPad);
    if (!VALUE.has(byte)) throw invalidSymbol(byte, i);
    symbols++;
  });
  if (symbols % 4 === 1) throw new CommandError(`Invalid input length: ${symbols}`);
  if ((symbols + pads) % 4 !== 0) throw new CommandError('Invalid padding');

  const out: number[] = [];
  for (let i = 0; i < symbols; i += 4) {
    const count = Math.min(4, symbols - i);
    let bits = 0;
    for (let k = 0; k < count; k++) bits |= VALUE.get(input[i + k]!)! << (18 - 6 * k);
    const whole = count - 1; // bytes these symbols carry completely
    if (count < 4 && (bits & (0xffffff >>> (8 * whole))) !== 0) {
      throw new CommandError(`Invalid last symbol ${input[i + count - 1]}, offset ${i + count - 1}.`);
    }
    for (let k = 0; k < whole; k++) out.push((bits >>> (16 - 8 * k)) & 0xff);
  }
  return Uint8Array.from(out);
}

export function encodeBase64(bytes: Uint8Array): string {
  let out = '';
  for (let i = 0; i < bytes.length; i += 3) {
    const count = Math.min(3, bytes.length - i);
    const bits = (bytes[i]! << 16) | ((bytes[i + 1] ?? 0) << 8) | (bytes[i + 2] ?? 0);
    for (let k = 0; k < 4; k++) out += k <= count ? ALPHABET[(bits >>> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

import { CommandError } from './os_error';
import type { DecodedText } from '../commands/records';

// The native text rules: strict UTF-8 with the native error texts, byte-order marks
// for UTF-16, GB18030 for other text without NUL bytes.

export const NOT_UTF8 = 'stream did not contain valid UTF-8';

interface Utf8Error {
  validUpTo: number;
  errorLength: number | null; // null: the input ends inside a sequence
}

// The first ill-formed sequence, with the length of its maximal subpart.
function findUtf8Error(bytes: Uint8Array): Utf8Error | null {
  let i = 0;
  while (i < bytes.length) {
    const first = bytes[i]!;
    if (first < 0x80) {
      i++;
      continue;
    }
    let width: number;
    let low = 0x80;
    let high = 0xbf;
    if (first >= 0xc2 && first <= 0xdf) width = 2;
    else if (first >= 0xe0 && first <= 0xef) {
      width = 3;
      if (first === 0xe0) low = 0xa0;
      if (first === 0xed) high = 0x9f;
    } else if (first >= 0xf0 && first <= 0xf4) {
      width = 4;
      if (first === 0xf0) low = 0x90;
      if (first === 0xf4) high = 0x8f;
    } else return { validUpTo: i, errorLength: 1 };
    for (let k = 1; k < width; k++) {
      if (i + k >= bytes.length) return { validUpTo: i, errorLength: null };
      const next = bytes[i + k]!;
      const [min, max] = k === 1 ? [low, high] : [0x80, 0xbf];
      if (next < min || next > max) return { validUpTo: i, errorLength: k };
    }
    i += width;
  }
  return null;
}

function describeUtf8Error({ validUpTo, errorLength }: Utf8Error): string {
  return errorLength === null
    ? `incomplete utf-8 byte sequence from index ${validUpTo}`
    : `invalid utf-8 sequence of ${errorLength} bytes from index ${validUpTo}`;
}

// Strict UTF-8 as read_text_file does it; a byte-order mark stays in the text.
export function strictUtf8(bytes: Uint8Array): string {
  if (findUtf8Error(bytes)) throw new CommandError(NOT_UTF8);
  return new TextDecoder('utf-8', { ignoreBOM: true }).decode(bytes);
}

function decodeStrict(label: string, bytes: Uint8Array): string | null {
  try {
    return new TextDecoder(label, { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch {
    return null;
  }
}

export function decodeTextBytes(bytes: Uint8Array): DecodedText {
  for (const [b0, b1, encoding, label] of [
    [0xff, 0xfe, 'UTF-16LE', 'utf-16le'],
    [0xfe, 0xff, 'UTF-16BE', 'utf-16be'],
  ] as const) {
    if (bytes.length >= 2 && bytes[0] === b0 && bytes[1] === b1) {
      const content = decodeStrict(label, bytes.subarray(2));
      if (content === null) throw new CommandError(`stream did not contain valid ${encoding}`);
      return { content, encoding };
    }
  }
  const utf8Error = findUtf8Error(bytes);
  if (!utf8Error) return { content: new TextDecoder('utf-8', { ignoreBOM: true }).decode(bytes), encoding: 'UTF-8' };
  const failure = new CommandError(`${NOT_UTF8}: ${describeUtf8Error(utf8Error)}`);
  if (bytes.includes(0)) throw failure;
  const content = decodeStrict('gb18030', bytes);
  if (content === null) throw failure;
  return { content, encoding: 'GB18030' };
}

import type { DecodedText } from '../bridge/commands/records';
import type { Lookup } from '../i18n/translate';
import { HEX_DUMP_BYTES, hexDump } from './hex_dump';
import type { TextEncoding } from './opened_document';

// The first bytes of a file and its whole size.
export interface FileHead {
  bytes: Uint8Array;
  totalBytes: number;
}

export interface TextReaderDeps {
  readTextFile(path: string): Promise<string>;
  readTextFileDecoded(path: string): Promise<DecodedText>;
  // The first HEX_DUMP_BYTES bytes of the file; rejects when they cannot be read.
  readFileHead(path: string): Promise<FileHead>;
}

export interface ReadText {
  // The text as read from the file.
  text: string;
  encoding: TextEncoding;
  // What the page shows: the text, or a hex dump for binary data.
  shown: string;
}

const SNIFF_CHARS = 8_000;
const CONTROL_SHARE = 0.3;

function isControl(code: number): boolean {
  // Tab, line feed, form feed, carriage return and escape belong in text.
  if (code === 9 || code === 10 || code === 12 || code === 13 || code === 27) return false;
  return code < 32 || code === 127;
}

// NUL in the first 8,000 characters, or more than 30 % control characters there.
export function looksBinary(text: string): boolean {
  const sample = text.slice(0, SNIFF_CHARS);
  if (sample.includes('\0')) return true;
  let controls = 0;
  for (let i = 0; i < sample.length; i++) if (isControl(sample.charCodeAt(i))) controls++;
  return sample.length > 0 && controls / sample.length > CONTROL_SHARE;
}

async function dumpOf(path: string, text: string, deps: TextReaderDeps, t: Lookup): Promise<string> {
  try {
    const head = await deps.readFileHead(path);
    return hexDump(head.bytes, head.totalBytes, t);
  } catch {
    const bytes = new TextEncoder().encode(text);
    return hexDump(bytes.subarray(0, HEX_DUMP_BYTES), bytes.length, t);
  }
}

// Neither read gave text: a file whose first 8,000 bytes hold a NUL is binary data, shown
// as a dump; anything else keeps the first error.
async function binaryOrThrow(path: string, deps: TextReaderDeps, t: Lookup, firstError: unknown): Promise<ReadText> {
  const head = await deps.readFileHead(path).catch(() => null);
  if (!head?.bytes.subarray(0, SNIFF_CHARS).includes(0)) throw firstError;
  // The dump stands for the text: a change of the file shows in its fingerprint.
  const shown = hexDump(head.bytes, head.totalBytes, t);
  return { text: shown, encoding: 'binary', shown };
}

// Strict UTF-8 first, then the native decoder (byte-order marks, GB18030). Binary-looking
// text, or binary data that neither read takes, is shown as a hex dump.
export async function readDocumentText(path: string, deps: TextReaderDeps, t: Lookup): Promise<ReadText> {
  let text: string;
  let encoding: TextEncoding;
  try {
    text = await deps.readTextFile(path);
    encoding = 'UTF-8';
  } catch (firstError) {
    const decoded = await deps.readTextFileDecoded(path).catch(() => null);
    if (typeof decoded?.content !== 'string') return binaryOrThrow(path, deps, t, firstError);
    text = decoded.content;
    encoding = decoded.encoding;
  }
  if (!looksBinary(text)) return { text, encoding, shown: text };
  return { text, encoding: 'binary', shown: await dumpOf(path, text, deps, t) };
}

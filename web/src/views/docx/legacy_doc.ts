import { compoundStream, fail, readCompoundFile, readLegacyFile } from '../compound_file';

// Texts of the failures the Word view shows after its heading.
export const LEGACY_DOC_ERRORS = {
  notWord: '不是 Word 文档（缺 WordDocument 流）',
  notBinary: '不是 Word 二进制格式',
  encrypted: '文档已加密，无法读取',
  clxOutOfRange: 'CLX 越界',
  clxMalformed: 'CLX 结构异常',
  noPieceTable: '找不到 piece table',
  emptyPieceTable: 'piece table 为空',
  missingTable: (name: string) => `缺 ${name} 流`,
} as const;

const W_IDENT = 0xa5ec;
const F_ENCRYPTED = 0x0100;
const F_WHICH_TABLE = 0x0200;
const F_COMPRESSED = 0x40000000;
const FC_MASK = 0x3fffffff;
// Windows-1252 at 0x80-0x9F (empty where the code page has no character); every other
// byte is the character of the same code. Written out because some decoders treat the
// label as Latin-1.
const CP1252_HIGH = [
  '\u20ac', '', '\u201a', '\u0192', '\u201e', '\u2026', '\u2020', '\u2021', '\u02c6', '\u2030', '\u0160', '\u2039', '\u0152', '', '\u017d', '',
  '', '\u2018', '\u2019', '\u201c', '\u201d', '\u2022', '\u2013', '\u2014', '\u02dc', '\u2122', '\u0161', '\u203a', '\u0153', '', '\u017e', '\u0178',
];

function decode1252(bytes: Uint8Array): string {
  const parts: string[] = [];
  for (const byte of bytes) parts.push(byte >= 0x80 && byte <= 0x9f ? CP1252_HIGH[byte - 0x80]! : String.fromCharCode(byte));
  return parts.join('');
}

function view(bytes: Uint8Array): DataView {
  return new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
}

// Where the piece table lies in the table stream: after any number of Prc entries, within lcbClx.
function findPieceTable(table: Uint8Array, fcClx: number, lcbClx: number): { start: number; end: number } {
  const end = fcClx + lcbClx;
  const data = view(table);
  let p = fcClx;
  while (p < end) {
    const kind = table[p];
    if (kind === 0x02) break;
    if (kind !== 0x01 || p + 3 > end) fail(LEGACY_DOC_ERRORS.clxMalformed);
    p += 3 + data.getUint16(p + 1, true);
  }
  if (p >= end || table[p] !== 0x02) fail(LEGACY_DOC_ERRORS.noPieceTable);
  if (p + 5 > end) fail(LEGACY_DOC_ERRORS.emptyPieceTable);
  const lcb = data.getUint32(p + 1, true);
  return { start: p + 5, end: Math.min(end, p + 5 + lcb) };
}

function decodePiece(stream: Uint8Array, fc: number, characters: number): string {
  if (fc & F_COMPRESSED) {
    const from = (fc & FC_MASK) / 2;
    const bytes = stream.subarray(from, Math.min(stream.length, from + characters));
    return decode1252(bytes);
  }
  const from = fc & FC_MASK;
  const length = Math.max(0, Math.min(stream.length - from, characters * 2)) & ~1;
  return new TextDecoder('utf-16le').decode(stream.subarray(from, from + length));
}

function cleanText(text: string): string {
  return text
    .replace(/\r/g, '\n')
    .replace(/\x07/g, '\t')
    .replace(/\x0b/g, '\n')
    .replace(/[\x00-\x08\x0c-\x1f]/g, '')
    .replace(/\t+\n/g, '\n');
}

// The main body text of a Word 97-2003 file.
export function extractLegacyWordText(bytes: Uint8Array): string {
  return readLegacyFile(() => readText(bytes), LEGACY_DOC_ERRORS.notWord);
}

function readText(bytes: Uint8Array): string {
  const container = readCompoundFile(bytes);
  const word = container && compoundStream(container, 'WordDocument');
  if (!container || !word) return fail(LEGACY_DOC_ERRORS.notWord);
  if (word.length < 426) return fail(LEGACY_DOC_ERRORS.notBinary);
  const fib = view(word);
  if (fib.getUint16(0, true) !== W_IDENT) fail(LEGACY_DOC_ERRORS.notBinary);
  const flags = fib.getUint16(10, true);
  // Encrypted documents would otherwise show their encrypted bytes as text.
  if (flags & F_ENCRYPTED) fail(LEGACY_DOC_ERRORS.encrypted);
  const tableName = flags & F_WHICH_TABLE ? '1Table' : '0Table';
  const table = compoundStream(container, tableName) ?? fail(LEGACY_DOC_ERRORS.missingTable(tableName));
  const ccpText = fib.getUint32(76, true);
  const fcClx = fib.getUint32(418, true);
  const lcbClx = fib.getUint32(422, true);
  if (lcbClx === 0 || fcClx + lcbClx > table.length) fail(LEGACY_DOC_ERRORS.clxOutOfRange);

  const plc = findPieceTable(table, fcClx, lcbClx);
  const n = Math.floor((plc.end - plc.start - 4) / 12);
  if (n <= 0) fail(LEGACY_DOC_ERRORS.emptyPieceTable);
  const data = view(table);
  const cp = (i: number) => data.getInt32(plc.start + i * 4, true);
  const descriptors = plc.start + (n + 1) * 4;
  let text = '';
  for (let i = 0; i < n && text.length < ccpText; i++) {
    const characters = cp(i + 1) - cp(i);
    // A negative or impossible step is a damaged piece: it is skipped.
    if (characters <= 0 || characters > word.length) continue;
    text += decodePiece(word, data.getUint32(descriptors + i * 8 + 2, true), characters);
  }
  return cleanText(text.slice(0, ccpText));
}

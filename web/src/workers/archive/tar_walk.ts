// Our own TAR reader: the header walk only, members stay where they are in the bytes.

export interface TarMember {
  path: string;
  dir: boolean;
  size: number;
  // Where the member's data starts.
  offset: number;
}

const BLOCK = 512;
const names = new TextDecoder();

function text(bytes: Uint8Array, start: number, length: number): string {
  const field = bytes.subarray(start, start + length);
  const end = field.indexOf(0);
  return names.decode(end === -1 ? field : field.subarray(0, end));
}

// The octal number of a header field; NULs and blanks are ignored, empty is 0.
function octal(bytes: Uint8Array, start: number, length: number): number {
  const digits = text(bytes, start, length).replace(/[\s\0]/g, '');
  if (digits === '') return 0;
  if (!/^[0-7]+$/.test(digits)) throw new Error('TAR header has a damaged size field');
  return parseInt(digits, 8);
}

const allZero = (bytes: Uint8Array, start: number) => bytes.subarray(start, start + BLOCK).every((byte) => byte === 0);

function cleanName(name: string): string {
  let clean = name.startsWith('./') ? name.slice(2) : name;
  while (clean.endsWith('/')) clean = clean.slice(0, -1);
  return clean;
}

export const hasUstarMagic = (bytes: Uint8Array): boolean =>
  bytes.length > 262 && names.decode(bytes.subarray(257, 262)) === 'ustar';

export function walkTar(bytes: Uint8Array): TarMember[] {
  const members: TarMember[] = [];
  let longName: string | null = null;
  let at = 0;
  while (at + BLOCK <= bytes.length && !allZero(bytes, at)) {
    const size = octal(bytes, at + 124, 12);
    const type = String.fromCharCode(bytes[at + 156]!);
    const offset = at + BLOCK;
    if (offset + size > bytes.length) throw new Error('TAR archive ends inside a member');
    at = offset + Math.ceil(size / BLOCK) * BLOCK;
    if (type === 'L') {
      longName = text(bytes, offset, size);
      continue;
    }
    if (type === 'x' || type === 'g') continue;
    const prefix = text(bytes, offset - BLOCK + 345, 155);
    const short = text(bytes, offset - BLOCK, 100);
    const raw = longName ?? (prefix === '' ? short : `${prefix}/${short}`);
    longName = null;
    const path = cleanName(raw);
    if (path === '' || path === '.') continue;
    members.push({ path, dir: type === '5' || raw.endsWith('/'), size, offset });
  }
  return members;
}

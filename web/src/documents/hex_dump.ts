import { fillPlaceholders, type Lookup } from '../i18n/translate';

// What a binary file looks like when it is shown in place of text.

export const HEX_DUMP_BYTES = 65_536;
const BYTES_PER_LINE = 16;
const HALF_WIDTH = 23; // eight two-digit numbers and the blanks between them

function hexHalf(bytes: Uint8Array): string {
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join(' ').padEnd(HALF_WIDTH, ' ');
}

function printable(bytes: Uint8Array): string {
  return Array.from(bytes, (byte) => (byte >= 32 && byte <= 126 ? String.fromCharCode(byte) : '.')).join('');
}

// 16 bytes a line: offset, two groups of eight bytes in hexadecimal, then the bytes as
// characters. `totalBytes` is the file's size; a file longer than the dump says so.
export function hexDump(bytes: Uint8Array, totalBytes: number, t: Lookup): string {
  const shown = bytes.subarray(0, HEX_DUMP_BYTES);
  const lines: string[] = [];
  for (let offset = 0; offset < shown.length; offset += BYTES_PER_LINE) {
    const line = shown.subarray(offset, offset + BYTES_PER_LINE);
    lines.push(
      `${offset.toString(16).padStart(8, '0')}  ${hexHalf(line.subarray(0, 8))}  ${hexHalf(line.subarray(8))}  |${printable(line)}|`,
    );
  }
  if (totalBytes > HEX_DUMP_BYTES) lines.push(fillPlaceholders(t('hexDumpTruncated'), { n: HEX_DUMP_BYTES / 1024, total: totalBytes }));
  return lines.join('\n');
}

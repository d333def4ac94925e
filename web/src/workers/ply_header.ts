import { invalidModel } from './model_failure';

export type PlyFormat = 'ascii' | 'binary_little_endian' | 'binary_big_endian';
export type PlyType = 'int8' | 'uint8' | 'int16' | 'uint16' | 'int32' | 'uint32' | 'float32' | 'float64';

export interface PlyProperty {
  name: string;
  type: PlyType;
  // Lists only: the type of the count before the items.
  countType?: PlyType;
}

export interface PlyElement {
  name: string;
  count: number;
  properties: PlyProperty[];
}

export interface PlyHeader {
  format: PlyFormat;
  elements: PlyElement[];
  // Bytes up to and including the line feed after "end_header".
  length: number;
}

const TYPES: Record<string, PlyType> = {
  char: 'int8',
  int8: 'int8',
  uchar: 'uint8',
  uint8: 'uint8',
  short: 'int16',
  int16: 'int16',
  ushort: 'uint16',
  uint16: 'uint16',
  int: 'int32',
  int32: 'int32',
  uint: 'uint32',
  uint32: 'uint32',
  float: 'float32',
  float32: 'float32',
  double: 'float64',
  float64: 'float64',
};

export const TYPE_BYTES: Record<PlyType, number> = {
  int8: 1,
  uint8: 1,
  int16: 2,
  uint16: 2,
  int32: 4,
  uint32: 4,
  float32: 4,
  float64: 8,
};

const FORMATS: Record<string, PlyFormat> = {
  ascii: 'ascii',
  binary_little_endian: 'binary_little_endian',
  binary_big_endian: 'binary_big_endian',
};

// The marker must lie in the first 64 KiB.
export const PLY_HEADER_LIMIT = 65_536;
const MARKER = 'end_header';
const LF = 0x0a;

function typeOf(name: string | undefined): PlyType {
  const type = name === undefined ? undefined : TYPES[name];
  if (!type) throw invalidModel();
  return type;
}

export function parsePlyHeader(lines: readonly string[], length: number): PlyHeader {
  if (lines[0]?.trim() !== 'ply') throw invalidModel();
  let format: PlyFormat | undefined;
  const elements: PlyElement[] = [];
  for (const line of lines.slice(1)) {
    const words = line.trim().split(/\s+/);
    if (words[0] === 'format') {
      format = FORMATS[words[1] ?? ''];
      if (!format) throw invalidModel();
    } else if (words[0] === 'element') {
      const count = Number(words[2]);
      if (!words[1] || words[2] === undefined || !Number.isSafeInteger(count) || count < 0) throw invalidModel();
      elements.push({ name: words[1], count, properties: [] });
    } else if (words[0] === 'property') {
      const element = elements.at(-1);
      if (!element) throw invalidModel();
      element.properties.push(
        words[1] === 'list'
          ? { countType: typeOf(words[2]), type: typeOf(words[3]), name: requiredName(words[4]) }
          : { type: typeOf(words[1]), name: requiredName(words[2]) },
      );
    }
  }
  if (!format) throw invalidModel();
  const vertex = elements.find((element) => element.name === 'vertex');
  if (!vertex || vertex.count === 0 || !vertex.properties.some((p) => p.name === 'x' && !p.countType)) throw invalidModel();
  return { format, elements, length };
}

function requiredName(name: string | undefined): string {
  if (!name) throw invalidModel();
  return name;
}

// Collects header lines from the arriving pieces until the line holding "end_header" ends.
export class PlyHeaderReader {
  private readonly lines: string[] = [];
  private line: number[] = [];
  private bytes = 0;
  private readonly decoder = new TextDecoder('latin1');

  // The offset in `piece` where the data begins, or -1 while the header goes on.
  push(piece: Uint8Array): number {
    for (let i = 0; i < piece.length; i++) {
      const byte = piece[i]!;
      this.bytes++;
      if (byte !== LF) {
        if (this.bytes > PLY_HEADER_LIMIT + 1024) throw invalidModel();
        this.line.push(byte);
        continue;
      }
      const text = this.decoder.decode(Uint8Array.from(this.line));
      const lineStart = this.bytes - 1 - this.line.length;
      this.line = [];
      this.lines.push(text);
      const marker = text.indexOf(MARKER);
      if (marker >= 0) {
        if (lineStart + marker + MARKER.length > PLY_HEADER_LIMIT) throw invalidModel();
        return i + 1;
      }
      if (this.bytes > PLY_HEADER_LIMIT) throw invalidModel();
    }
    return -1;
  }

  header(): PlyHeader {
    return parsePlyHeader(this.lines, this.bytes);
  }
}

import { boundsOfPositions, emptyBounds, includePoint, resultOfParts, type GeometryPart } from './geometry_part';
import { growableFloats } from './growable_array';
import { invalidModel } from './model_failure';
import type { ModelParser } from './model_parser';
import { forEachLine, isBlank, NumberReader } from './number_reader';

const HEADER_BYTES = 84;
const RECORD_BYTES = 50;
// Keeps each GPU buffer bounded.
export const STL_PART_TRIANGLES = 1_000_000;

export function isBinaryStl(head: Uint8Array, size: number): boolean {
  if (size < HEADER_BYTES || head.length < HEADER_BYTES) return false;
  const count = new DataView(head.buffer, head.byteOffset, HEADER_BYTES).getUint32(80, true);
  return HEADER_BYTES + RECORD_BYTES * count === size;
}

// Binary STL, streamed: records cut at a piece boundary are completed from the next piece.
class BinaryStlParser implements ModelParser {
  private readonly header = new Uint8Array(HEADER_BYTES);
  private headerBytes = 0;
  private declared = 0;
  private readonly record = new Uint8Array(RECORD_BYTES);
  private recordBytes = 0;
  private records = 0;
  private readonly parts: GeometryPart[] = [];
  private part: GeometryPart | null = null;
  private partFill = 0;

  push(piece: Uint8Array): void {
    let offset = 0;
    if (this.headerBytes < HEADER_BYTES) {
      const take = Math.min(HEADER_BYTES - this.headerBytes, piece.length);
      this.header.set(piece.subarray(0, take), this.headerBytes);
      this.headerBytes += take;
      offset = take;
      if (this.headerBytes < HEADER_BYTES) return;
      this.declared = new DataView(this.header.buffer).getUint32(80, true);
    }
    if (this.recordBytes > 0) {
      const take = Math.min(RECORD_BYTES - this.recordBytes, piece.length - offset);
      this.record.set(piece.subarray(offset, offset + take), this.recordBytes);
      this.recordBytes += take;
      offset += take;
      if (this.recordBytes < RECORD_BYTES) return;
      this.addRecord(new DataView(this.record.buffer), 0);
      this.recordBytes = 0;
    }
    const view = new DataView(piece.buffer, piece.byteOffset, piece.byteLength);
    while (offset + RECORD_BYTES <= piece.length) {
      this.addRecord(view, offset);
      offset += RECORD_BYTES;
    }
    this.record.set(piece.subarray(offset));
    this.recordBytes = piece.length - offset;
  }

  private addRecord(view: DataView, offset: number): void {
    const index = this.records++;
    if (index >= this.declared) return;
    const part = this.currentPart(index);
    const positions = part.positions;
    let fill = this.partFill;
    for (let corner = 0; corner < 3; corner++) {
      const at = offset + 12 + corner * 12;
      const x = view.getFloat32(at, true);
      const y = view.getFloat32(at + 4, true);
      const z = view.getFloat32(at + 8, true);
      positions[fill] = x;
      positions[fill + 1] = y;
      positions[fill + 2] = z;
      fill += 3;
      includePoint(part.bounds, x, y, z);
    }
    this.partFill = fill;
  }

  private currentPart(index: number): GeometryPart {
    if (this.part && index % STL_PART_TRIANGLES !== 0) return this.part;
    const triangles = Math.min(STL_PART_TRIANGLES, this.declared - index);
    this.part = { positions: new Float32Array(triangles * 9), bounds: emptyBounds(), triangles };
    this.partFill = 0;
    this.parts.push(this.part);
    return this.part;
  }

  finish() {
    const complete = this.headerBytes === HEADER_BYTES && this.recordBytes === 0 && this.records === this.declared;
    if (!complete || this.declared === 0) throw invalidModel();
    return resultOfParts(this.parts);
  }
}

// ASCII STL keeps the whole file (of the announced size) and reads it at the end.
class AsciiStlParser implements ModelParser {
  private readonly file: Uint8Array;
  private filled = 0;

  constructor(size: number) {
    this.file = new Uint8Array(size);
  }

  push(piece: Uint8Array): void {
    if (this.filled + piece.length > this.file.length) throw invalidModel();
    this.file.set(piece, this.filled);
    this.filled += piece.length;
  }

  finish() {
    const bytes = this.file.subarray(0, this.filled);
    const positions = growableFloats(Math.max(9, bytes.length / 40));
    const reader = new NumberReader();
    forEachLine(bytes, 0, bytes.length, (from, to) => {
      let p = from;
      while (p < to && isBlank(bytes[p])) p++;
      if (!startsWithVertex(bytes, p, to)) return;
      reader.reset(bytes, p + 6, to);
      const x = reader.read();
      const y = reader.read();
      const z = reader.read();
      if (Number.isNaN(x) || Number.isNaN(y) || Number.isNaN(z)) throw invalidModel();
      positions.push3(x, y, z);
    });
    positions.truncate(positions.length - (positions.length % 9));
    if (positions.length === 0) throw invalidModel();
    const array = positions.finish();
    return resultOfParts([{ positions: array, bounds: boundsOfPositions(array), triangles: array.length / 9 }]);
  }
}

const VERTEX = [0x76, 0x65, 0x72, 0x74, 0x65, 0x78];

function startsWithVertex(bytes: Uint8Array, at: number, end: number): boolean {
  if (at + VERTEX.length > end) return false;
  return VERTEX.every((byte, i) => bytes[at + i] === byte);
}

// Decides between binary and ASCII from the first 84 bytes (or the whole, shorter file).
export class StlParser implements ModelParser {
  private readonly head = new Uint8Array(HEADER_BYTES);
  private headBytes = 0;
  private chosen: ModelParser | null = null;

  constructor(private readonly size: number) {}

  push(piece: Uint8Array): void {
    if (this.chosen) {
      this.chosen.push(piece);
      return;
    }
    const take = Math.min(HEADER_BYTES - this.headBytes, piece.length);
    this.head.set(piece.subarray(0, take), this.headBytes);
    this.headBytes += take;
    if (this.headBytes < Math.min(HEADER_BYTES, this.size)) return;
    this.choose();
    this.chosen!.push(piece.subarray(take));
  }

  private choose(): void {
    const head = this.head.subarray(0, this.headBytes);
    this.chosen = isBinaryStl(head, this.size) ? new BinaryStlParser() : new AsciiStlParser(this.size);
    this.chosen.push(head);
  }

  finish() {
    if (!this.chosen) this.choose();
    return this.chosen!.finish();
  }
}

import { appendFan } from './face_fan';
import { boundsOfPositions, resultOfParts } from './geometry_part';
import { growableFloats, growableIndices } from './growable_array';
import { LineCarry } from './line_carry';
import { invalidModel } from './model_failure';
import type { ModelParser } from './model_parser';
import { forEachLine, isBlank, NumberReader } from './number_reader';

const V = 0x76;
const F = 0x66;
// Larger numbers would wrap in the 32-bit index.
const MAX_VERTEX = 0xfffffffe;
const isSeparator = (byte: number | undefined) => byte === 0x20 || byte === 0x09;

// OBJ, streamed line by line: vertices and faces only.
export class ObjParser implements ModelParser {
  private readonly positions;
  private readonly index;
  private readonly reader = new NumberReader();
  private readonly lines = new LineCarry((bytes, start, end) =>
    forEachLine(bytes, start, end, (from, to) => this.readLine(bytes, from, to)),
  );
  private corners: number[] = [];
  private vertices = 0;
  private badIndex = false;

  constructor(size: number) {
    this.positions = growableFloats(Math.max(9, size / 60));
    this.index = growableIndices(Math.max(9, size / 30));
  }

  push(piece: Uint8Array): void {
    this.lines.push(piece);
  }

  private readLine(bytes: Uint8Array, from: number, to: number): void {
    let p = from;
    while (p < to && isBlank(bytes[p])) p++;
    if (p + 1 >= to || !isSeparator(bytes[p + 1])) return;
    const reader = this.reader;
    reader.reset(bytes, p + 2, to);
    if (bytes[p] === V) {
      this.positions.push3(reader.read(), reader.read(), reader.read());
      this.vertices++;
    } else if (bytes[p] === F) {
      const corners = this.corners;
      let count = 0;
      while (!reader.atEnd()) {
        corners[count++] = this.vertexOf(reader.read());
        reader.skipToken();
      }
      appendFan(this.index, corners, count);
    }
  }

  // Negative numbers count back from the vertices read so far; positive ones are 1-based.
  private vertexOf(number: number): number {
    const vertex = number < 0 ? this.vertices + number : number - 1;
    if (!Number.isInteger(vertex) || vertex < 0 || vertex > MAX_VERTEX) {
      this.badIndex = true;
      return 0;
    }
    return vertex;
  }

  finish() {
    this.lines.finish();
    const index = this.index.finish();
    if (this.vertices === 0 || index.length === 0 || this.badIndex) throw invalidModel();
    for (const vertex of index) if (vertex >= this.vertices) throw invalidModel();
    const positions = this.positions.finish();
    return resultOfParts([{ positions, index, bounds: boundsOfPositions(positions), triangles: index.length / 3 }]);
  }
}

// The flat display list of a CAD export: vertices, operations, fill loops and glyph placements in
// growable typed arrays, every coordinate in drawing units.

import type { Loop } from './fill_outline.ts';
import type { PdfGlyph } from './pdf_file_writer.ts';
import type { Rect } from './sheet_frames.ts';

export const OP_STROKE = 0;
export const OP_FILL = 1;
export const OP_GLYPH = 2;
export const OP_POINT = 3;
const OP_SIZE = 5; // kind, colour, a, b, flag

class GrowableArray<T extends Float64Array | Int32Array> {
  length = 0;
  constructor(
    public data: T,
    private readonly make: (size: number) => T,
  ) {}

  push(value: number): void {
    if (this.length === this.data.length) {
      const grown = this.make(this.data.length * 2);
      grown.set(this.data);
      this.data = grown;
    }
    this.data[this.length++] = value;
  }
}

const floats = () => new GrowableArray(new Float64Array(4096), (n) => new Float64Array(n));
const ints = () => new GrowableArray(new Int32Array(4096), (n) => new Int32Array(n));

export class DisplayList {
  readonly points = floats();
  readonly ops = ints();
  readonly loops = ints();
  readonly matrices = floats();
  readonly glyphs: PdfGlyph[] = [];
  readonly bounds: Rect = { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity };

  get opCount(): number {
    return this.ops.length / OP_SIZE;
  }

  get empty(): boolean {
    return !(this.bounds.maxX >= this.bounds.minX && this.bounds.maxY >= this.bounds.minY);
  }

  op(i: number): { kind: number; colour: number; a: number; b: number; flag: number } {
    const d = this.ops.data;
    const at = i * OP_SIZE;
    return { kind: d[at]!, colour: d[at + 1]!, a: d[at + 2]!, b: d[at + 3]!, flag: d[at + 4]! };
  }

  private addOp(kind: number, colour: number, a: number, b: number, flag: number): void {
    for (const v of [kind, colour, a, b, flag]) this.ops.push(v);
  }

  private addPointXY(x: number, y: number): number {
    this.points.push(x);
    this.points.push(y);
    this.widen(x, y);
    return this.points.length / 2 - 1;
  }

  widen(x: number, y: number): void {
    const b = this.bounds;
    if (x < b.minX) b.minX = x;
    if (x > b.maxX) b.maxX = x;
    if (y < b.minY) b.minY = y;
    if (y > b.maxY) b.maxY = y;
  }

  addStroke(xy: ArrayLike<number>, closed: boolean, colour: number): void {
    let first = -1;
    for (let i = 0; i + 1 < xy.length; i += 2) {
      const index = this.addPointXY(xy[i]!, xy[i + 1]!);
      if (first < 0) first = index;
    }
    this.addOp(OP_STROKE, colour, first, xy.length / 2, closed ? 1 : 0);
  }

  addFill(loops: Loop[], outline: boolean, colour: number): void {
    const firstLoop = this.loops.length / 2;
    for (const loop of loops) {
      let first = -1;
      for (let i = 0; i + 1 < loop.length; i += 2) {
        const index = this.addPointXY(loop[i]!, loop[i + 1]!);
        if (first < 0) first = index;
      }
      this.loops.push(first);
      this.loops.push(loop.length / 2);
    }
    this.addOp(OP_FILL, colour, firstLoop, loops.length, outline ? 1 : 0);
  }

  /** Places glyph shape `glyph`; the matrix maps 1/1000 glyph units to drawing coordinates. */
  addGlyph(glyph: number, matrix: readonly number[], colour: number): void {
    const index = this.matrices.length / 6;
    for (const v of matrix) this.matrices.push(v);
    for (const [x, y] of this.glyphCorners(glyph, index)) this.widen(x, y);
    this.addOp(OP_GLYPH, colour, glyph, index, 0);
  }

  addPoint(x: number, y: number, colour: number): void {
    this.addOp(OP_POINT, colour, this.addPointXY(x, y), 1, 0);
  }

  matrix(index: number): number[] {
    return Array.from(this.matrices.data.subarray(index * 6, index * 6 + 6));
  }

  glyphCorners(glyph: number, matrix: number): [number, number][] {
    const [a, b, c, d, e, f] = this.matrix(matrix) as [number, number, number, number, number, number];
    const [x0, y0, x1, y1] = this.glyphs[glyph]!.bbox;
    return [
      [x0, y0],
      [x1, y0],
      [x1, y1],
      [x0, y1],
    ].map(([x, y]) => [a * x! + c * y! + e, b * x! + d * y! + f]);
  }

  /** The point that places an operation on a sheet. */
  anchor(i: number): [number, number] {
    const { kind, a } = this.op(i);
    const p = this.points.data;
    if (kind === OP_GLYPH) {
      const m = this.matrix(this.op(i).b);
      return [m[4]!, m[5]!];
    }
    const point = kind === OP_FILL ? this.loops.data[2 * a]! : a;
    return [p[2 * point]!, p[2 * point + 1]!];
  }

  box(i: number): Rect {
    const { kind, a, b } = this.op(i);
    const box: Rect = { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity };
    const add = (x: number, y: number) => {
      box.minX = Math.min(box.minX, x);
      box.minY = Math.min(box.minY, y);
      box.maxX = Math.max(box.maxX, x);
      box.maxY = Math.max(box.maxY, y);
    };
    const p = this.points.data;
    const addPoints = (first: number, count: number) => {
      for (let k = first; k < first + count; k++) add(p[2 * k]!, p[2 * k + 1]!);
    };
    if (kind === OP_GLYPH) for (const [x, y] of this.glyphCorners(a, b)) add(x, y);
    else if (kind === OP_FILL) for (let l = a; l < a + b; l++) addPoints(this.loops.data[2 * l]!, this.loops.data[2 * l + 1]!);
    else addPoints(a, b);
    return box;
  }
}

import { GrowableArray } from '../growable_array';

export type Rgb = [number, number, number];

export interface RhinoPart {
  kind: 'mesh' | 'lines' | 'points';
  color: Rgb;
  position: Float32Array;
  normal?: Float32Array;
  index?: Uint32Array;
}

export const TRIANGLE_LIMIT = 3_000_000;
export const SEGMENT_END_LIMIT = 4_000_000;

export class RhinoFailure extends Error {}
export const complexityLimit = () => new RhinoFailure('rhinoComplexityLimit');

const floats = (n: number) => new Float32Array(n);
const uints = (n: number) => new Uint32Array(n);

class PartBuilder {
  readonly position = new GrowableArray(floats, 3 * 1024);
  readonly normal = new GrowableArray(floats, 3 * 1024);
  readonly index = new GrowableArray(uints, 3 * 1024);
  hasNormals = true;
  constructor(
    readonly kind: RhinoPart['kind'],
    readonly color: Rgb,
  ) {}
}

// Geometry gathered per kind and colour, in the order each colour first appears; running
// counts hold the triangle and segment limits.
export class PartCollector {
  private readonly parts = new Map<string, PartBuilder>();
  triangles = 0;
  segmentEnds = 0;

  private part(kind: RhinoPart['kind'], color: Rgb): PartBuilder {
    const key = `${kind}:${color.join(',')}`;
    let part = this.parts.get(key);
    if (!part) {
      part = new PartBuilder(kind, color);
      this.parts.set(key, part);
    }
    return part;
  }

  addMesh(color: Rgb, position: ArrayLike<number>, index: ArrayLike<number>, normal: ArrayLike<number> | null): void {
    const triangles = Math.floor(index.length / 3);
    if (triangles === 0) return;
    this.triangles += triangles;
    if (this.triangles > TRIANGLE_LIMIT) throw complexityLimit();
    const part = this.part('mesh', color);
    const base = part.position.length / 3;
    part.position.append(position);
    part.index.reserve(index.length);
    for (let i = 0; i < index.length; i++) part.index.push(base + index[i]!);
    if (normal && normal.length === position.length) part.normal.append(normal);
    else part.hasNormals = false;
  }

  // Pairs of segment ends.
  addSegments(color: Rgb, points: number[][]): void {
    const ends = Math.max(0, points.length - 1) * 2;
    if (ends === 0) return;
    this.segmentEnds += ends;
    if (this.segmentEnds > SEGMENT_END_LIMIT) throw complexityLimit();
    const part = this.part('lines', color);
    for (let i = 0; i + 1 < points.length; i++) {
      part.position.push3(points[i]![0]!, points[i]![1]!, points[i]![2]!);
      part.position.push3(points[i + 1]![0]!, points[i + 1]![1]!, points[i + 1]![2]!);
    }
  }

  addPoint(color: Rgb, point: number[]): void {
    this.part('points', color).position.push3(point[0]!, point[1]!, point[2]!);
  }

  // Meshes first, then lines, then points.
  finish(): RhinoPart[] {
    const order: RhinoPart['kind'][] = ['mesh', 'lines', 'points'];
    return order.flatMap((kind) =>
      [...this.parts.values()]
        .filter((part) => part.kind === kind)
        .map((part) => ({
          kind,
          color: part.color,
          position: part.position.finish(),
          ...(kind === 'mesh' ? { index: part.index.finish(), ...(part.hasNormals ? { normal: part.normal.finish() } : {}) } : {}),
        })),
    );
  }
}

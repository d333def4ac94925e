export interface Bounds {
  min: [number, number, number];
  max: [number, number, number];
}

// One GPU-sized piece of a model: flat buffers, no object model.
export interface GeometryPart {
  positions: Float32Array<ArrayBuffer>;
  // Three vertex numbers per triangle; absent when every three vertices are a triangle (STL).
  index?: Uint32Array<ArrayBuffer>;
  // Red, green, blue per vertex (PLY only).
  colors?: Uint8Array<ArrayBuffer>;
  bounds: Bounds;
  triangles: number;
}

export interface LargeModelResult {
  parts: GeometryPart[];
  bounds: Bounds;
  triangles: number;
}

export function emptyBounds(): Bounds {
  return { min: [Infinity, Infinity, Infinity], max: [-Infinity, -Infinity, -Infinity] };
}

export function includePoint(bounds: Bounds, x: number, y: number, z: number): void {
  const { min, max } = bounds;
  if (x < min[0]) min[0] = x;
  if (x > max[0]) max[0] = x;
  if (y < min[1]) min[1] = y;
  if (y > max[1]) max[1] = y;
  if (z < min[2]) min[2] = z;
  if (z > max[2]) max[2] = z;
}

export function boundsOfPositions(positions: Float32Array, count = positions.length): Bounds {
  const bounds = emptyBounds();
  for (let i = 0; i + 2 < count; i += 3) includePoint(bounds, positions[i]!, positions[i + 1]!, positions[i + 2]!);
  return bounds;
}

export function resultOfParts(parts: GeometryPart[]): LargeModelResult {
  const bounds = emptyBounds();
  let triangles = 0;
  for (const part of parts) {
    includePoint(bounds, ...part.bounds.min);
    includePoint(bounds, ...part.bounds.max);
    triangles += part.triangles;
  }
  return { parts, bounds, triangles };
}

// The buffers to transfer with the answer.
export function partBuffers(result: LargeModelResult): ArrayBuffer[] {
  const buffers = new Set<ArrayBuffer>();
  for (const part of result.parts) {
    for (const array of [part.positions, part.index, part.colors]) if (array) buffers.add(array.buffer);
  }
  return [...buffers];
}

import type { GrowableArray } from './growable_array';

// A polygon of n >= 3 corners becomes the triangles (c0, c[i], c[i+1]).
export function appendFan(index: GrowableArray<Uint32Array<ArrayBuffer>>, corners: ArrayLike<number>, count: number): number {
  if (count < 3) return 0;
  index.reserve((count - 2) * 3);
  const first = corners[0]!;
  for (let i = 1; i + 1 < count; i++) index.push3(first, corners[i]!, corners[i + 1]!);
  return count - 2;
}

// 2D affine maps as [a b c d e f]: (x, y) → (a x + c y + e, b x + d y + f), as PDF writes them.
export type Affine = [number, number, number, number, number, number];

/** `outer` after `inner`. */
export function compose(outer: Affine, inner: Affine): Affine {
  const [a, b, c, d, e, f] = outer;
  const [A, B, C, D, E, F] = inner;
  return [a * A + c * B, b * A + d * B, a * C + c * D, b * C + d * D, a * E + c * F + e, b * E + d * F + f];
}

export function apply(m: Affine, x: number, y: number): [number, number] {
  return [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];
}

/** The map that takes the three source points to the three targets, or null when the source is degenerate. */
export function solveAffine(source: readonly [number, number][], target: readonly [number, number][]): Affine | null {
  const [[x0, y0], [x1, y1], [x2, y2]] = source as [[number, number], [number, number], [number, number]];
  const [[u0, v0], [u1, v1], [u2, v2]] = target as [[number, number], [number, number], [number, number]];
  const sx1 = x1 - x0;
  const sy1 = y1 - y0;
  const sx2 = x2 - x0;
  const sy2 = y2 - y0;
  const det = sx1 * sy2 - sx2 * sy1;
  if (!(Math.abs(det) >= 1e-12)) return null;
  const tx1 = u1 - u0;
  const ty1 = v1 - v0;
  const tx2 = u2 - u0;
  const ty2 = v2 - v0;
  const a = (tx1 * sy2 - tx2 * sy1) / det;
  const c = (tx2 * sx1 - tx1 * sx2) / det;
  const b = (ty1 * sy2 - ty2 * sy1) / det;
  const d = (ty2 * sx1 - ty1 * sx2) / det;
  return [a, b, c, d, u0 - a * x0 - c * y0, v0 - b * x0 - d * y0];
}

/** An insert's placement: rotate · scale · translate(−base), then the position, mirrored in x for a negative extrusion. */
export function insertTransform(position: { x: number; y: number }, base: { x: number; y: number }, xScale: number, yScale: number, degrees: number, mirrored: boolean): Affine {
  const r = (degrees * Math.PI) / 180;
  const cos = Math.cos(r);
  const sin = Math.sin(r);
  const sx = xScale || 1;
  const sy = yScale || 1;
  const linear: Affine = [cos * sx, sin * sx, -sin * sy, cos * sy, 0, 0];
  const placed = compose([1, 0, 0, 1, position.x, position.y], compose(linear, [1, 0, 0, 1, -base.x, -base.y]));
  return mirrored ? compose([-1, 0, 0, 1, 0, 0], placed) : placed;
}

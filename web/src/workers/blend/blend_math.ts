// 4×4 matrices in column-major order, as Blender stores them (m[12..14] is the translation).
export type Mat4 = Float64Array;

export const identity = (): Mat4 => {
  const m = new Float64Array(16);
  m[0] = m[5] = m[10] = m[15] = 1;
  return m;
};

export function multiply(a: Mat4, b: Mat4): Mat4 {
  const out = new Float64Array(16);
  for (let col = 0; col < 4; col++) {
    for (let row = 0; row < 4; row++) {
      let sum = 0;
      for (let k = 0; k < 4; k++) sum += a[k * 4 + row]! * b[col * 4 + k]!;
      out[col * 4 + row] = sum;
    }
  }
  return out;
}

export const multiplyAll = (...matrices: Mat4[]): Mat4 => matrices.reduce((product, next) => multiply(product, next));

export function scaling(x: number, y: number, z: number): Mat4 {
  const m = identity();
  m[0] = x;
  m[5] = y;
  m[10] = z;
  return m;
}

// Rotation about one axis (0 x, 1 y, 2 z) by an angle in radians.
function axisRotation(axis: number, angle: number): Mat4 {
  const m = identity();
  const c = Math.cos(angle);
  const s = Math.sin(angle);
  const [i, j] = axis === 0 ? [1, 2] : axis === 1 ? [2, 0] : [0, 1];
  m[i * 4 + i] = c;
  m[j * 4 + j] = c;
  m[i * 4 + j] = s;
  m[j * 4 + i] = -s;
  return m;
}

// The rotation order of each Euler mode: the first axis named is applied first.
const EULER_ORDERS: Record<number, [number, number, number]> = {
  1: [0, 1, 2],
  2: [0, 2, 1],
  3: [1, 0, 2],
  4: [1, 2, 0],
  5: [2, 0, 1],
  6: [2, 1, 0],
};

export function eulerRotation(angles: readonly number[], mode: number): Mat4 {
  const [first, second, third] = EULER_ORDERS[mode] ?? EULER_ORDERS[1]!;
  return multiplyAll(axisRotation(third, angles[third]!), axisRotation(second, angles[second]!), axisRotation(first, angles[first]!));
}

export function quaternionRotation([w, x, y, z]: readonly number[]): Mat4 {
  const length = Math.hypot(w!, x!, y!, z!);
  if (length === 0) return identity();
  const [qw, qx, qy, qz] = [w! / length, x! / length, y! / length, z! / length];
  const m = identity();
  m[0] = 1 - 2 * (qy * qy + qz * qz);
  m[1] = 2 * (qx * qy + qw * qz);
  m[2] = 2 * (qx * qz - qw * qy);
  m[4] = 2 * (qx * qy - qw * qz);
  m[5] = 1 - 2 * (qx * qx + qz * qz);
  m[6] = 2 * (qy * qz + qw * qx);
  m[8] = 2 * (qx * qz + qw * qy);
  m[9] = 2 * (qy * qz - qw * qx);
  m[10] = 1 - 2 * (qx * qx + qy * qy);
  return m;
}

export function axisAngleRotation(axis: readonly number[], angle: number): Mat4 {
  const length = Math.hypot(axis[0]!, axis[1]!, axis[2]!);
  if (length === 0) return identity();
  const half = angle / 2;
  const s = Math.sin(half) / length;
  return quaternionRotation([Math.cos(half), axis[0]! * s, axis[1]! * s, axis[2]! * s]);
}

export function translation(x: number, y: number, z: number): Mat4 {
  const m = identity();
  m[12] = x;
  m[13] = y;
  m[14] = z;
  return m;
}

export function determinant3(m: Mat4): number {
  return m[0]! * (m[5]! * m[10]! - m[9]! * m[6]!) - m[4]! * (m[1]! * m[10]! - m[9]! * m[2]!) + m[8]! * (m[1]! * m[6]! - m[5]! * m[2]!);
}

// The inverse transpose of the upper 3×3, for normals (column-major 3×3).
export function normalMatrix(m: Mat4): Float64Array {
  const det = determinant3(m) || 1;
  const [a, b, c, d, e, f, g, h, i] = [m[0]!, m[1]!, m[2]!, m[4]!, m[5]!, m[6]!, m[8]!, m[9]!, m[10]!];
  // Cofactors of the 3×3 (columns a b c | d e f | g h i), which equal det · inverse transpose.
  return Float64Array.from([e * i - f * h, f * g - d * i, d * h - e * g, c * h - b * i, a * i - c * g, b * g - a * h, b * f - c * e, c * d - a * f, a * e - b * d]).map((v) => v / det);
}

export function invert(m: Mat4): Mat4 | null {
  const inv = new Float64Array(16);
  const [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15] = m as unknown as number[];
  inv[0] = m5! * m10! * m15! - m5! * m11! * m14! - m9! * m6! * m15! + m9! * m7! * m14! + m13! * m6! * m11! - m13! * m7! * m10!;
  inv[4] = -m4! * m10! * m15! + m4! * m11! * m14! + m8! * m6! * m15! - m8! * m7! * m14! - m12! * m6! * m11! + m12! * m7! * m10!;
  inv[8] = m4! * m9! * m15! - m4! * m11! * m13! - m8! * m5! * m15! + m8! * m7! * m13! + m12! * m5! * m11! - m12! * m7! * m9!;
  inv[12] = -m4! * m9! * m14! + m4! * m10! * m13! + m8! * m5! * m14! - m8! * m6! * m13! - m12! * m5! * m10! + m12! * m6! * m9!;
  inv[1] = -m1! * m10! * m15! + m1! * m11! * m14! + m9! * m2! * m15! - m9! * m3! * m14! - m13! * m2! * m11! + m13! * m3! * m10!;
  inv[5] = m0! * m10! * m15! - m0! * m11! * m14! - m8! * m2! * m15! + m8! * m3! * m14! + m12! * m2! * m11! - m12! * m3! * m10!;
  inv[9] = -m0! * m9! * m15! + m0! * m11! * m13! + m8! * m1! * m15! - m8! * m3! * m13! - m12! * m1! * m11! + m12! * m3! * m9!;
  inv[13] = m0! * m9! * m14! - m0! * m10! * m13! - m8! * m1! * m14! + m8! * m2! * m13! + m12! * m1! * m10! - m12! * m2! * m9!;
  inv[2] = m1! * m6! * m15! - m1! * m7! * m14! - m5! * m2! * m15! + m5! * m3! * m14! + m13! * m2! * m7! - m13! * m3! * m6!;
  inv[6] = -m0! * m6! * m15! + m0! * m7! * m14! + m4! * m2! * m15! - m4! * m3! * m14! - m12! * m2! * m7! + m12! * m3! * m6!;
  inv[10] = m0! * m5! * m15! - m0! * m7! * m13! - m4! * m1! * m15! + m4! * m3! * m13! + m12! * m1! * m7! - m12! * m3! * m5!;
  inv[14] = -m0! * m5! * m14! + m0! * m6! * m13! + m4! * m1! * m14! - m4! * m2! * m13! - m12! * m1! * m6! + m12! * m2! * m5!;
  inv[3] = -m1! * m6! * m11! + m1! * m7! * m10! + m5! * m2! * m11! - m5! * m3! * m10! - m9! * m2! * m7! + m9! * m3! * m6!;
  inv[7] = m0! * m6! * m11! - m0! * m7! * m10! - m4! * m2! * m11! + m4! * m3! * m10! + m8! * m2! * m7! - m8! * m3! * m6!;
  inv[11] = -m0! * m5! * m11! + m0! * m7! * m9! + m4! * m1! * m11! - m4! * m3! * m9! - m8! * m1! * m7! + m8! * m3! * m5!;
  inv[15] = m0! * m5! * m10! - m0! * m6! * m9! - m4! * m1! * m10! + m4! * m2! * m9! + m8! * m1! * m6! - m8! * m2! * m5!;
  const det = m0! * inv[0]! + m1! * inv[4]! + m2! * inv[8]! + m3! * inv[12]!;
  if (det === 0 || !Number.isFinite(det)) return null;
  return inv.map((v) => v / det);
}

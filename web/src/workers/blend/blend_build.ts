import { BlendFailure } from './blend_failure';
import { determinant3, normalMatrix, type Mat4 } from './blend_math';
import type { MeshArrays } from './blend_mesh';

export const TRIANGLE_LIMIT = 3_000_000;

export interface MaterialGroup {
  start: number;
  count: number;
  // A material number, or -1 for none.
  material: number;
}

export interface BlendMesh {
  name: string;
  position: Float32Array;
  normal: Float32Array;
  uv?: Float32Array;
  index: Uint32Array;
  groups: MaterialGroup[];
}

// The running triangle count across the whole file.
export class TriangleBudget {
  total = 0;
  take(triangles: number): void {
    this.total += triangles;
    if (this.total > TRIANGLE_LIMIT) throw new BlendFailure('blendComplexityLimit');
  }
}

function faceNormals(mesh: MeshArrays): Float64Array {
  const faces = mesh.faceStart.length - 1;
  const normals = new Float64Array(faces * 3);
  const p = mesh.positions;
  for (let f = 0; f < faces; f++) {
    const first = mesh.faceStart[f]!;
    const a = mesh.corners[first]! * 3;
    for (let c = first + 1; c + 1 < mesh.faceStart[f + 1]!; c++) {
      const b = mesh.corners[c]! * 3;
      const d = mesh.corners[c + 1]! * 3;
      const ux = p[b]! - p[a]!;
      const uy = p[b + 1]! - p[a + 1]!;
      const uz = p[b + 2]! - p[a + 2]!;
      const vx = p[d]! - p[a]!;
      const vy = p[d + 1]! - p[a + 1]!;
      const vz = p[d + 2]! - p[a + 2]!;
      normals[f * 3] = normals[f * 3]! + uy * vz - uz * vy;
      normals[f * 3 + 1] = normals[f * 3 + 1]! + uz * vx - ux * vz;
      normals[f * 3 + 2] = normals[f * 3 + 2]! + ux * vy - uy * vx;
    }
  }
  return normals;
}

function vertexNormals(mesh: MeshArrays, faceNormal: Float64Array): Float64Array {
  const normals = new Float64Array(mesh.positions.length);
  const faces = mesh.faceStart.length - 1;
  for (let f = 0; f < faces; f++) {
    for (let c = mesh.faceStart[f]!; c < mesh.faceStart[f + 1]!; c++) {
      const v = mesh.corners[c]! * 3;
      for (let k = 0; k < 3; k++) normals[v + k] = normals[v + k]! + faceNormal[f * 3 + k]!;
    }
  }
  return normals;
}

// Triangles per material slot, and the slots in the order they first occur.
function slotTriangles(mesh: MeshArrays, slotCount: number) {
  const faces = mesh.faceStart.length - 1;
  const perSlot = new Array<number>(slotCount).fill(0);
  const order: number[] = [];
  const slotOf = new Int32Array(faces);
  for (let f = 0; f < faces; f++) {
    const slot = Math.min(Math.max(mesh.faceMaterial[f]!, 0), slotCount - 1);
    slotOf[f] = slot;
    const triangles = Math.max(0, mesh.faceStart[f + 1]! - mesh.faceStart[f]! - 2);
    if (triangles > 0 && perSlot[slot] === 0) order.push(slot);
    perSlot[slot]! += triangles;
  }
  return { perSlot, order, slotOf };
}

// One display mesh: every corner of every instance becomes its own vertex, faces become fans,
// and mirrored instances reverse their winding so the faces keep pointing outward.
export function buildMesh(name: string, mesh: MeshArrays, instances: Mat4[], slots: number[], budget: TriangleBudget): BlendMesh | null {
  const { perSlot, order, slotOf } = slotTriangles(mesh, Math.max(1, slots.length));
  const trianglesOnce = perSlot.reduce((sum, n) => sum + n, 0);
  if (trianglesOnce === 0) return null;
  budget.take(trianglesOnce * instances.length);

  const corners = mesh.corners.length;
  const faceNormal = faceNormals(mesh);
  const vertexNormal = vertexNormals(mesh, faceNormal);
  const position = new Float32Array(corners * 3 * instances.length);
  const normal = new Float32Array(corners * 3 * instances.length);
  const uv = mesh.uv ? new Float32Array(corners * 2 * instances.length) : undefined;
  const index = new Uint32Array(trianglesOnce * 3 * instances.length);
  const groupStart = new Map<number, number>();
  let running = 0;
  const groups = order.map((slot) => {
    const count = perSlot[slot]! * 3 * instances.length;
    groupStart.set(slot, running);
    const group = { start: running, count, material: slots[slot] ?? -1 };
    running += count;
    return group;
  });
  const faces = mesh.faceStart.length - 1;
  const p = mesh.positions;

  instances.forEach((m, instance) => {
    const n = normalMatrix(m);
    const base = instance * corners;
    for (let f = 0; f < faces; f++) {
      const source = mesh.faceSharp[f] ? faceNormal : vertexNormal;
      for (let c = mesh.faceStart[f]!; c < mesh.faceStart[f + 1]!; c++) {
        const v = mesh.corners[c]!;
        const at = (base + c) * 3;
        const x = p[v * 3]!;
        const y = p[v * 3 + 1]!;
        const z = p[v * 3 + 2]!;
        position[at] = m[0]! * x + m[4]! * y + m[8]! * z + m[12]!;
        position[at + 1] = m[1]! * x + m[5]! * y + m[9]! * z + m[13]!;
        position[at + 2] = m[2]! * x + m[6]! * y + m[10]! * z + m[14]!;
        const s = source === faceNormal ? f * 3 : v * 3;
        const nx = source[s]!;
        const ny = source[s + 1]!;
        const nz = source[s + 2]!;
        const tx = n[0]! * nx + n[3]! * ny + n[6]! * nz;
        const ty = n[1]! * nx + n[4]! * ny + n[7]! * nz;
        const tz = n[2]! * nx + n[5]! * ny + n[8]! * nz;
        const length = Math.hypot(tx, ty, tz) || 1;
        normal[at] = tx / length;
        normal[at + 1] = ty / length;
        normal[at + 2] = tz / length;
        if (uv) {
          uv[(base + c) * 2] = mesh.uv![c * 2]!;
          uv[(base + c) * 2 + 1] = mesh.uv![c * 2 + 1]!;
        }
      }
    }
    const mirrored = determinant3(m) < 0;
    for (let f = 0; f < faces; f++) {
      const first = mesh.faceStart[f]!;
      const slot = slotOf[f]!;
      let at = groupStart.get(slot)!;
      for (let c = first + 1; c + 1 < mesh.faceStart[f + 1]!; c++) {
        index[at++] = base + first;
        index[at++] = base + (mirrored ? c + 1 : c);
        index[at++] = base + (mirrored ? c : c + 1);
      }
      groupStart.set(slot, at);
    }
  });
  return { name, position, normal, ...(uv ? { uv } : {}), index, groups };
}

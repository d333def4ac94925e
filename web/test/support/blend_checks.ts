import * as THREE from 'three';
import { expect } from 'vitest';
import type { BlendResult } from '../../src/workers/blend/blend_reader';

export const points = (array: Float32Array) => Array.from({ length: array.length / 3 }, (_, i) => [array[i * 3]!, array[i * 3 + 1]!, array[i * 3 + 2]!]);

// Every triangle's winding agrees with its stored normal: faces point outward.
export function expectOutward(result: BlendResult) {
  for (const mesh of result.meshes) {
    const p = points(mesh.position);
    const n = points(mesh.normal);
    for (let t = 0; t < mesh.index.length; t += 3) {
      const [a, b, c] = [mesh.index[t]!, mesh.index[t + 1]!, mesh.index[t + 2]!];
      const u = new THREE.Vector3(...p[b]!).sub(new THREE.Vector3(...p[a]!));
      const v = new THREE.Vector3(...p[c]!).sub(new THREE.Vector3(...p[a]!));
      expect(u.cross(v).dot(new THREE.Vector3(...n[a]!))).toBeGreaterThan(0);
    }
  }
}

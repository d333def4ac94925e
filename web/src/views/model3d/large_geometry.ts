import * as THREE from 'three';
import type { LargeModelResult } from '../../workers/geometry_part';

// Materials a file leaves undefined.
export const DEFAULT_MODEL_COLOUR = 0xc8c8c8;

// One shared material; each part one mesh. The parts list is emptied so only the GPU keeps the data.
export function meshesOfParts(result: LargeModelResult, zUpFile: boolean): THREE.Object3D {
  const coloured = result.parts.some((part) => part.colors);
  const material = new THREE.MeshStandardMaterial({
    color: coloured ? 0xffffff : DEFAULT_MODEL_COLOUR,
    vertexColors: coloured,
    flatShading: true,
    roughness: 0.85,
    metalness: 0,
    side: THREE.DoubleSide,
  });
  const root = new THREE.Group();
  for (const part of result.parts) {
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.BufferAttribute(part.positions, 3));
    if (part.index) geometry.setIndex(new THREE.BufferAttribute(part.index, 1));
    if (part.colors) geometry.setAttribute('color', new THREE.BufferAttribute(part.colors, 3, true));
    geometry.boundingBox = new THREE.Box3(new THREE.Vector3(...part.bounds.min), new THREE.Vector3(...part.bounds.max));
    geometry.boundingSphere = geometry.boundingBox.getBoundingSphere(new THREE.Sphere());
    root.add(new THREE.Mesh(geometry, material));
  }
  result.parts.length = 0;
  if (zUpFile) root.rotation.x = -Math.PI / 2;
  return root;
}

// Every attribute drops its CPU copy once uploaded; bounds are computed first. Answers the
// count of arrays still held.
export function dropArraysAfterUpload(root: THREE.Object3D): () => number {
  const attributes: THREE.BufferAttribute[] = [];
  root.traverse((object) => {
    const geometry = (object as THREE.Mesh).geometry;
    if (!geometry) return;
    if (!geometry.boundingBox) geometry.computeBoundingBox();
    if (!geometry.boundingSphere) geometry.computeBoundingSphere();
    const all = [...Object.values(geometry.attributes), ...(geometry.index ? [geometry.index] : [])];
    for (const attribute of all) {
      if (!(attribute instanceof THREE.BufferAttribute)) continue;
      attributes.push(attribute);
      attribute.onUpload(function (this: THREE.BufferAttribute) {
        (this as { array: unknown }).array = null;
      });
    }
  });
  return () => attributes.filter((attribute) => attribute.array !== null).length;
}

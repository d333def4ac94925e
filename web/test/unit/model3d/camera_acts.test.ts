import * as THREE from 'three';
import { describe, expect, test } from 'vitest';
import { dropArraysAfterUpload, meshesOfParts } from '../../../src/views/model3d/large_geometry';
import { actOnCamera, fitCamera, zoomFactorOf } from '../../../src/views/model3d/three_stage';

const camera = () => {
  const made = new THREE.PerspectiveCamera(45, 1, 0.1, 1000);
  made.position.set(0, 0, 10);
  made.lookAt(0, 0, 0);
  made.updateMatrix();
  return made;
};

describe('camera acts', () => {
  test.each([
    [{ factor: 0.1 }, 0.1],
    [{ factor: 10 }, 10],
    [{ factor: 2 }, 2],
  ])('zoom %j is taken', (action, factor) => {
    expect(zoomFactorOf(action)).toBe(factor);
  });

  test.each([[{}], [{ factor: 0.09 }], [{ factor: 20 }], [{ factor: '2' }], [{ factor: Number.NaN }]])('zoom %j is refused', (action) => {
    expect(() => zoomFactorOf(action)).toThrow('Zoom factor must be 0.1–10');
  });

  test('zoom divides the distance to the target; an unknown act is refused', () => {
    const made = camera();
    const target = new THREE.Vector3();
    actOnCamera({ action: 'zoom', factor: 4 }, made, target, () => {});
    expect(made.position.z).toBeCloseTo(2.5);
    expect(() => actOnCamera({ action: 'spin' }, made, target, () => {})).toThrow('3D models support fit, orbit, pan and zoom');
  });

  test('orbit keeps the distance and stops short of the pole', () => {
    const made = camera();
    const target = new THREE.Vector3();
    actOnCamera({ action: 'orbit', x: 0, y: 10 }, made, target, () => {});
    expect(made.position.length()).toBeCloseTo(10);
    expect(made.position.y).toBeCloseTo(10 * Math.cos(0.01));
  });

  test('pan moves camera and target together by a thousandth of the distance per unit', () => {
    const made = camera();
    const target = new THREE.Vector3();
    actOnCamera({ action: 'pan', x: 100, y: 0 }, made, target, () => {});
    expect(target.x).toBeCloseTo(-1);
    expect(made.position.x).toBeCloseTo(-1);
  });

  test('fit frames the sphere from the z-up direction with near and far around it', () => {
    const made = camera();
    const target = new THREE.Vector3();
    fitCamera(made, target, new THREE.Sphere(new THREE.Vector3(1, 2, 3), 5), true);
    const distance = 5 / Math.sin(THREE.MathUtils.degToRad(22.5));
    expect(made.position.distanceTo(new THREE.Vector3(1, 2, 3))).toBeCloseTo(distance);
    expect(made.position.z).toBeGreaterThan(3);
    expect(made.near).toBeCloseTo(Math.max(distance - 15, 5 / 1000));
    expect(made.far).toBeCloseTo(distance + 50);
    expect(target.toArray()).toEqual([1, 2, 3]);
  });
});

describe('large-road geometry', () => {
  const part = (colors: boolean) => ({
    positions: new Float32Array([0, 0, 0, 1, 0, 0, 0, 1, 0]),
    index: new Uint32Array([0, 1, 2]),
    ...(colors ? { colors: new Uint8Array([255, 0, 0, 0, 255, 0, 0, 0, 255]) } : {}),
    bounds: { min: [0, 0, 0] as [number, number, number], max: [1, 1, 0] as [number, number, number] },
    triangles: 1,
  });

  test.each([
    [false, 0xc8c8c8, false],
    [true, 0xffffff, true],
  ])('coloured parts %s: one shared material of colour %s', (coloured, colour, vertexColors) => {
    const result = { parts: [part(coloured), part(false)], bounds: part(false).bounds, triangles: 2 };
    const root = meshesOfParts(result, false);
    const meshes = root.children as THREE.Mesh[];
    expect(meshes).toHaveLength(2);
    const material = meshes[0]!.material as THREE.MeshStandardMaterial;
    expect(meshes[1]!.material).toBe(material);
    expect(material.color.getHex()).toBe(colour);
    expect(material.vertexColors).toBe(vertexColors);
    expect(result.parts).toEqual([]);
    expect(meshes[0]!.geometry.boundingBox!.max.toArray()).toEqual([1, 1, 0]);
  });

  test('an STL model stands on z: turned a quarter about x', () => {
    expect(meshesOfParts({ parts: [part(false)], bounds: part(false).bounds, triangles: 1 }, true).rotation.x).toBeCloseTo(-Math.PI / 2);
  });

  test('every attribute and index drops its array once uploaded', () => {
    const root = meshesOfParts({ parts: [part(true)], bounds: part(true).bounds, triangles: 1 }, false);
    const held = dropArraysAfterUpload(root);
    expect(held()).toBe(3);
    const geometry = (root.children[0] as THREE.Mesh).geometry;
    for (const attribute of [geometry.getAttribute('position'), geometry.getAttribute('color'), geometry.index!]) (attribute as THREE.BufferAttribute).onUploadCallback();
    expect(held()).toBe(0);
    expect(geometry.boundingSphere).not.toBeNull();
  });
});

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'fflate';
import * as THREE from 'three';
import { describe, expect, test } from 'vitest';
import { buildMesh, TriangleBudget } from '../../../src/workers/blend/blend_build';
import { unpackBlend } from '../../../src/workers/blend/blend_inflate';
import { readBlend, type BlendResult } from '../../../src/workers/blend/blend_reader';
import { BlendScene, IDENTITY, type BlendSceneOptions, type MeshSpec } from '../../support/blend_scenes.ts';
import { quartersPng } from '../../support/quarters_png.ts';
import { failureOf } from '../../support/failure_of.ts';
import { expectOutward, points } from '../../support/blend_checks.ts';

const CUBE: MeshSpec = {
  positions: [
    [-1, -1, -1], [1, -1, -1], [1, 1, -1], [-1, 1, -1],
    [-1, -1, 1], [1, -1, 1], [1, 1, 1], [-1, 1, 1],
  ],
  // Counter-clockwise seen from outside.
  faces: [[0, 3, 2, 1], [4, 5, 6, 7], [0, 1, 5, 4], [1, 2, 6, 5], [2, 3, 7, 6], [3, 0, 4, 7]],
  smooth: false,
};
const TRIANGLE: MeshSpec = { positions: [[1, 0, 0], [0, 1, 0], [0, 0, 1]], faces: [[0, 1, 2]] };


const sceneBytes = (build: (scene: BlendScene) => void, options: BlendSceneOptions = {}) => {
  const scene = new BlendScene(options);
  build(scene);
  return scene.bytes();
};

function expectClose(actual: number[][], expected: number[][]) {
  expect(actual.length).toBe(expected.length);
  actual.forEach((point, i) => point.forEach((value, k) => expect(value).toBeCloseTo(expected[i]![k]!, 4)));
}

// Blender's Euler order names the first rotation first; three.js names the outermost first.
const THREE_ORDER: Record<number, THREE.EulerOrder> = { 1: 'ZYX', 2: 'YZX', 3: 'ZXY', 4: 'XZY', 5: 'YXZ', 6: 'XYZ' };
const ROTATION = [0.3, -0.7, 1.1];

describe('object placement', () => {
  const loc = [1, 2, 3];
  const scale = [2, 0.5, 1.5];
  const compose = (rotation: THREE.Quaternion) =>
    new THREE.Matrix4().compose(new THREE.Vector3(...loc), rotation, new THREE.Vector3(...scale));
  const cases: { label: string; spec: object; expected: THREE.Matrix4 }[] = [
    ...Object.entries(THREE_ORDER).map(([mode, order]) => ({
      label: `Euler mode ${mode}`,
      spec: { rotmode: Number(mode), rot: ROTATION },
      expected: compose(new THREE.Quaternion().setFromEuler(new THREE.Euler(ROTATION[0], ROTATION[1], ROTATION[2], order))),
    })),
    {
      label: 'quaternion',
      spec: { rotmode: 0, quat: [0.8, 0.2, -0.4, 0.4] },
      expected: compose(new THREE.Quaternion(0.2, -0.4, 0.4, 0.8).normalize()),
    },
    {
      label: 'axis and angle',
      spec: { rotmode: -1, rotAxis: [1, 1, 0], rotAngle: 0.9 },
      expected: compose(new THREE.Quaternion().setFromAxisAngle(new THREE.Vector3(1, 1, 0).normalize(), 0.9)),
    },
  ];

  test.each(cases)('$label places the mesh as Blender composes location, rotation and scale', ({ spec, expected }) => {
    const result = readBlend(sceneBytes((scene) => scene.object({ name: 'Tri', mesh: TRIANGLE, loc, scale, ...spec })));
    expectClose(points(result.meshes[0]!.position), TRIANGLE.positions.map((p) => new THREE.Vector3(...p).applyMatrix4(expected).toArray()));
  });

  test('a child is placed by its parent world, its parent inverse and its own transform', () => {
    const parentinv = new THREE.Matrix4().makeTranslation(-1, 0, 0);
    const result = readBlend(
      sceneBytes((scene) => {
        const parent = scene.object({ name: 'Parent', type: 0, loc: [0, 0, 5], rot: [0, 0, Math.PI / 2] });
        scene.object({ name: 'Child', mesh: TRIANGLE, parent, parentinv: parentinv.toArray(), loc: [2, 0, 0] });
      }),
    );
    const world = new THREE.Matrix4().makeTranslation(0, 0, 5).multiply(new THREE.Matrix4().makeRotationZ(Math.PI / 2)).multiply(parentinv).multiply(new THREE.Matrix4().makeTranslation(2, 0, 0));
    expectClose(points(result.meshes[0]!.position), TRIANGLE.positions.map((p) => new THREE.Vector3(...p).applyMatrix4(world).toArray()));
  });
});

describe('mirror modifiers', () => {
  test('mirroring on x and z gives four copies, about the object origin, whose faces all point outward', () => {
    const offCentre = { ...CUBE, positions: CUBE.positions.map(([x, y, z]) => [x! + 3, y!, z! + 3]) };
    const result = readBlend(
      sceneBytes((scene) => scene.object({ name: 'Cube', mesh: offCentre, loc: [0, 5, 0], modifiers: [{ struct: 'MirrorModifierData', values: { flag: 8 | 32 } }] })),
    );
    expect(result.triangles).toBe(48);
    const corners = points(result.meshes[0]!.position);
    const quadrants = new Set(corners.map(([x, , z]) => `${Math.sign(x!)},${Math.sign(z!)}`));
    expect([...quadrants].sort()).toEqual(['-1,-1', '-1,1', '1,-1', '1,1']);
    expect(Math.max(...corners.map((p) => Math.abs(p[0]!)))).toBeCloseTo(4);
    expectOutward(result);
  });

  test('a disabled mirror is not applied and smooth faces keep outward normals too', () => {
    const result = readBlend(
      sceneBytes((scene) =>
        scene.object({ name: 'Cube', mesh: { ...CUBE, smooth: true }, scale: [-1, 1, 1], modifiers: [{ struct: 'MirrorModifierData', enabled: false, values: { flag: 8 } }] }),
      ),
    );
    expect(result.triangles).toBe(12);
    expectOutward(result);
  });
});

describe('file layouts', () => {
  const cube = (scene: BlendScene) => scene.object({ name: 'Cube', mesh: CUBE, loc: [0, 0, 1] });
  const reference = readBlend(sceneBytes(cube));
  const zstd = (bytes: Uint8Array) => new Uint8Array(execFileSync('zstd', ['-q', '-c', '--no-check'], { input: bytes }));
  // From a file the frames declare their size, which takes the one-piece road.
  const zstdSized = (bytes: Uint8Array) => {
    const folder = mkdtempSync(join(tmpdir(), 'blend-'));
    try {
      writeFileSync(join(folder, 'scene.blend'), bytes);
      execFileSync('zstd', ['-q', '--content-size', join(folder, 'scene.blend')]);
      return new Uint8Array(readFileSync(join(folder, 'scene.blend.zst')));
    } finally {
      rmSync(folder, { recursive: true });
    }
  };

  test.each([
    { label: '4-byte pointers', bytes: sceneBytes(cube, { pointerSize: 4 }) },
    { label: 'big-endian', bytes: sceneBytes(cube, { little: false }) },
    { label: 'big-endian with 4-byte pointers', bytes: sceneBytes(cube, { little: false, pointerSize: 4 }) },
    { label: 'the 17-byte header', bytes: sceneBytes(cube, { large: true, version: '0405' }) },
    { label: 'gzip', bytes: gzipSync(sceneBytes(cube)) },
    { label: 'zstd', bytes: zstd(sceneBytes(cube)) },
    { label: 'zstd with declared sizes', bytes: zstdSized(sceneBytes(cube)) },
    { label: 'the attribute layout', bytes: sceneBytes(cube, { layout: 'attributes' }) },
    { label: 'the attribute layout in the 17-byte header', bytes: sceneBytes(cube, { layout: 'attributes', large: true }) },
  ])('$label reads like the plain file', ({ bytes }) => {
    const result = readBlend(bytes);
    expect(result.triangles).toBe(reference.triangles);
    expect(Array.from(result.meshes[0]!.position)).toEqual(Array.from(reference.meshes[0]!.position));
    expect(Array.from(result.meshes[0]!.index)).toEqual(Array.from(reference.meshes[0]!.index));
  });

  test.each([
    { version: '304', large: false, text: '3.4' },
    { version: '279', large: false, text: '2.79' },
    { version: '0405', large: true, text: '4.5' },
  ])('version $version reads as $text', ({ version, large, text }) => {
    expect(readBlend(sceneBytes(cube, { version, large })).version).toBe(text);
  });
});

describe('which objects show', () => {
  test('objects hidden in the view layer, disabled in the viewport or outside the layer are left out', () => {
    const result = readBlend(
      sceneBytes((scene) => {
        scene.object({ name: 'Shown', mesh: TRIANGLE });
        scene.object({ name: 'Hidden', mesh: TRIANGLE, hidden: true });
        scene.object({ name: 'Disabled', mesh: TRIANGLE, restrictflag: 1 });
        scene.object({ name: 'Elsewhere', mesh: TRIANGLE, unlisted: true });
      }),
    );
    expect(result.meshes.map((mesh) => mesh.name)).toEqual(['Shown']);
  });

  test('without a scene every mesh object shows', () => {
    const scene = new BlendScene();
    scene.object({ name: 'A', mesh: TRIANGLE });
    scene.object({ name: 'B', mesh: TRIANGLE, hidden: true });
    expect(readBlend(scene.bytes({ scene: false })).objects).toBe(2);
  });

  test.each([
    { label: 'only lights and cameras', build: (scene: BlendScene) => scene.object({ name: 'Lamp', type: 10, data: scene.writer.add('LA', 'Light', { energy: 10 }) }), failure: 'blendEmpty' },
    {
      label: 'meshes this reader cannot read',
      build: (scene: BlendScene) => scene.object({ name: 'Old', data: scene.writer.add('ME', 'Mesh', { id: { name: 'MEOld' }, totvert: 8, totpoly: 6, totloop: 24 }) }),
      failure: 'blendUnsupported',
    },
  ])('$label → $failure', ({ build, failure }) => {
    expect(failureOf(() => readBlend(sceneBytes(build)))).toBe(failure);
  });
});

describe('modifiers and pose', () => {
  test('subdivision is listed as not applied; triangulation is ignored silently', () => {
    const result = readBlend(
      sceneBytes((scene) => scene.object({ name: 'Cube', mesh: CUBE, modifiers: [{ struct: 'SubsurfModifierData', values: { levels: 2 } }, { struct: 'TriangulateModifierData' }] })),
    );
    expect(result.unsupportedModifiers).toEqual(['Subsurf']);
    expect(result.triangles).toBe(12);
  });

  const posedScene = (restPosition: boolean) =>
    sceneBytes((scene) => {
      const lift = new THREE.Matrix4().makeTranslation(0, 0, 2).toArray();
      const armature = scene.armature('Rig', [{ name: 'Bone', pose: lift }, { name: 'Still', pose: IDENTITY }], restPosition);
      scene.object({
        name: 'Tri',
        mesh: { ...TRIANGLE, groups: { names: ['Bone', 'Still'], weights: [[[0, 1]], [[0, 0.5], [1, 0.5]], []] } },
        modifiers: [{ struct: 'ArmatureModifierData', values: { object: armature } }],
      });
    });

  test('an armature in pose moves each vertex by its normalised weights', () => {
    const result = readBlend(posedScene(false));
    expect(result.posed).toBe(true);
    expectClose(points(result.meshes[0]!.position), [[1, 0, 2], [0, 1, 1], [0, 0, 1]]);
  });

  test('an armature in rest position deforms nothing', () => {
    const result = readBlend(posedScene(true));
    expect(result.posed).toBe(false);
    expectClose(points(result.meshes[0]!.position), TRIANGLE.positions);
  });
});

describe('materials', () => {
  const png = quartersPng(4, 4);

  test('faces are grouped per material slot in the order the slots first occur', () => {
    const result = readBlend(
      sceneBytes((scene) => {
        const red = scene.material('Red', [1, 0, 0]);
        const blue = scene.material('Blue', [0, 0, 1]);
        scene.object({ name: 'Cube', mesh: { ...CUBE, materials: [red, blue], faceMaterials: [1, 0, 1, 0, 9, -3] } });
      }),
    );
    expect(result.materials.map((material) => material.name)).toEqual(['Red', 'Blue']);
    expect(result.meshes[0]!.groups).toEqual([
      { start: 0, count: 18, material: 1 },
      { start: 18, count: 18, material: 0 },
    ]);
  });

  test.each([
    { label: 'a packed image linked to Base Color', packed: true, link: true, texture: 0 },
    { label: 'the only image node of the tree', packed: true, link: false, texture: 0 },
    { label: 'an image that is not packed', packed: false, link: true, texture: -1 },
  ])('$label', ({ packed, link, texture }) => {
    const result = readBlend(
      sceneBytes((scene) => {
        const image = scene.image('Paint', packed ? png : null);
        const material = scene.material('Painted', [0.8, 0.8, 0.8], { base: [0.2, 0.4, 0.6], image, link });
        scene.object({ name: 'Cube', mesh: { ...CUBE, materials: [material] } });
      }),
    );
    expect(result.materials[0]!.texture).toBe(texture);
    expect(result.materials[0]!.color.map((value) => Number(value.toFixed(3)))).toEqual([0.2, 0.4, 0.6]);
    expect(result.images.map((image) => [image.name, image.mime, image.bytes.length])).toEqual(packed ? [['Paint', 'image/png', png.length]] : []);
  });

  test('UVs are copied per corner', () => {
    const uv = [0, 0, 1, 0, 0, 1];
    for (const layout of ['legacy', 'attributes'] as const) {
      const result = readBlend(sceneBytes((scene) => scene.object({ name: 'Tri', mesh: { ...TRIANGLE, uv } }), { layout }));
      expect(Array.from(result.meshes[0]!.uv!)).toEqual(uv);
    }
  });
});

describe('damaged and hostile files', () => {
  const plain = sceneBytes((scene) => scene.object({ name: 'Cube', mesh: CUBE }));
  const withBlockLength = (bytes: Uint8Array, length: number) => {
    const copy = bytes.slice();
    new DataView(copy.buffer).setInt32(16, length, true);
    return copy;
  };

  test.each([
    { label: 'not a Blender file', bytes: new TextEncoder().encode('PK\x03\x04 not a blend file'), failure: 'blendInvalid' },
    { label: 'an unknown header form', bytes: new TextEncoder().encode('BLENDER99-01v0500'), failure: 'blendUnsupported' },
    { label: 'a version that is not a number', bytes: new TextEncoder().encode('BLENDER-v3x4'), failure: 'blendInvalid' },
    { label: 'a block running past the end', bytes: withBlockLength(plain, 1 << 30), failure: 'blendInvalid' },
    { label: 'a negative block length', bytes: withBlockLength(plain, -4), failure: 'blendInvalid' },
    { label: 'a file cut in the structure description', bytes: plain.subarray(0, plain.length - 200), failure: 'blendInvalid' },
    { label: 'no structure description', bytes: new BlendScene().bytes({ dna: false }), failure: 'blendInvalid' },
    { label: 'a gzip stream cut short', bytes: gzipSync(plain).subarray(0, 200), failure: 'blendInvalid' },
  ])('$label → $failure', ({ bytes, failure }) => {
    expect(failureOf(() => readBlend(bytes))).toBe(failure);
  });

  // A file cut after its last whole block still reads; every other cut is a failure key.
  test('every cut of a small file reads or ends in a failure key, never a crash or a hang', () => {
    for (let length = 0; length < plain.length; length += 37) {
      expect(failureOf(() => readBlend(plain.subarray(0, length)))).toMatch(/^(blend[A-Za-z]+|no failure)$/);
    }
  });

  test('a parent loop and a modifier list that loops back end normally', () => {
    const scene = new BlendScene();
    const a = scene.writer.address();
    const b = scene.object({ name: 'B', type: 0, parent: a });
    scene.object({ name: 'A', mesh: TRIANGLE, parent: b, address: a, modifiers: [{ struct: 'SubsurfModifierData' }, { struct: 'SubsurfModifierData' }] });
    const bytes = scene.bytes();
    const result = readBlend(bytes);
    expect(result.objects).toBe(1);
  });

  test('a linked list whose last item points back at the first stops there', () => {
    const scene = new BlendScene();
    const first = scene.writer.address();
    const second = scene.writer.address();
    scene.writer.add('DATA', 'SubsurfModifierData', { modifier: { next: second, mode: 3 } }, first);
    scene.writer.add('DATA', 'SubsurfModifierData', { modifier: { next: first, mode: 3 } }, second);
    scene.object({ name: 'Tri', mesh: TRIANGLE });
    const bytes = scene.bytes();
    // Point the object's modifier list at the loop.
    const patched = readBlendWithModifiers(bytes, first);
    expect(patched.unsupportedModifiers).toEqual(['Subsurf']);
  });

  test.each([
    { label: 'a zstd frame declaring 4 GiB', bytes: Uint8Array.from([0x28, 0xb5, 0x2f, 0xfd, 0xe0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0]) },
    { label: 'a zstd frame declaring 1.5 GiB', bytes: Uint8Array.from([0x28, 0xb5, 0x2f, 0xfd, 0xa0, 0, 0, 0, 0x60, 1, 0, 0]) },
  ])('$label fails at the limit before anything is allocated', ({ bytes }) => {
    expect(failureOf(() => unpackBlend(bytes))).toBe('blendSizeLimit');
  });

  test.each([
    { label: 'gzip', pack: (bytes: Uint8Array) => gzipSync(bytes) },
    { label: 'zstd', pack: (bytes: Uint8Array) => new Uint8Array(execFileSync('zstd', ['-q', '-c'], { input: bytes })) },
  ])('a $label bomb stops at the limit while unpacking', ({ pack }) => {
    const bomb = pack(new Uint8Array(2 * 1024 * 1024));
    expect(failureOf(() => unpackBlend(bomb, 256 * 1024))).toBe('blendSizeLimit');
  });

  test('the triangle limit counts across meshes and mirror copies', () => {
    const budget = new TriangleBudget();
    budget.take(2_999_990);
    const mesh = { positions: new Float32Array(9), faceStart: Int32Array.from([0, 3]), corners: Int32Array.from([0, 1, 2]), faceMaterial: new Int32Array(1), faceSharp: new Uint8Array(1), uv: null };
    const instances = Array.from({ length: 11 }, () => Float64Array.from(IDENTITY));
    expect(failureOf(() => buildMesh('Many', mesh, instances, [-1], budget))).toBe('blendComplexityLimit');
  });
});

// Rewrites the object's modifier list head to `first`, where the test placed a looping list.
function readBlendWithModifiers(bytes: Uint8Array, first: bigint): BlendResult {
  const copy = bytes.slice();
  const view = new DataView(copy.buffer);
  const name = new TextEncoder().encode('OBTri');
  for (let at = 0; at < copy.length - name.length; at++) {
    if (name.every((byte, i) => copy[at + i] === byte)) {
      // The Object record: ID (2 pointers + 66 name bytes) then type, rotmode, data, parent,
      // parentinv, loc, scale, rot, quat, rotAxis, rotAngle, restrictflag, pad.
      const idStart = at - 16;
      const modifiers = idStart + 16 + 66 + 2 + 2 + 8 + 8 + 64 + 12 + 12 + 12 + 16 + 12 + 4 + 1 + 3;
      view.setBigUint64(modifiers, first, true);
      return readBlend(copy);
    }
  }
  throw new Error('object not found');
}

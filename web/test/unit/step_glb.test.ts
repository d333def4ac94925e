import { existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import type { Mesh, MeshStandardMaterial } from 'three';
import { beforeAll, describe, expect, test } from 'vitest';
import { writeGlb } from '../../src/workers/glb_writer';
import { convertStep, stepFailureText, type StepImporter } from '../../src/workers/step_import';
import type { ImportedMesh, Rgb } from '../../src/workers/step_to_glb';
import { loadGlb } from '../support/gltf_check';

function importer(answer: { success: boolean; meshes?: ImportedMesh[] } | Error, heapBytes = 64 * 1024 * 1024): StepImporter {
  return {
    ReadStepFile: () => {
      if (answer instanceof Error) throw answer;
      return answer;
    },
    HEAP8: { byteLength: heapBytes } as Int8Array,
  };
}

function failureOf(work: () => unknown): string {
  try {
    work();
    return 'no failure';
  } catch (error) {
    return stepFailureText(error);
  }
}

// Two triangles of a unit square, and four of a strip.
const square = (extra: Partial<ImportedMesh> = {}): ImportedMesh => ({
  name: 'square',
  attributes: { position: { array: [0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0] }, normal: { array: [0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1] } },
  index: { array: [0, 1, 2, 0, 2, 3] },
  ...extra,
});
const strip = (faces: ImportedMesh['brep_faces']): ImportedMesh => ({
  name: '',
  attributes: { position: { array: [0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 2, 0, 1, 2, 0] } },
  index: { array: [0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4] },
  brep_faces: faces,
});

const RED: Rgb = [1, 0, 0];
const BLUE: Rgb = [0, 0, 1];

interface GltfJson {
  asset: { generator: string; version: string };
  materials: Array<{ pbrMetallicRoughness: { baseColorFactor: number[]; metallicFactor: number; roughnessFactor: number } }>;
  meshes: Array<{ name?: string; primitives: Array<{ attributes: Record<string, number>; indices: number; material: number }> }>;
  nodes: Array<{ mesh: number; name: string }>;
  accessors: Array<{ count: number; min?: number[]; max?: number[]; componentType: number; type: string }>;
  bufferViews: Array<{ byteOffset: number; byteLength: number; target: number }>;
  buffers: Array<{ byteLength: number }>;
}

function jsonOf(glb: Uint8Array): GltfJson {
  const view = new DataView(glb.buffer, glb.byteOffset);
  return JSON.parse(new TextDecoder().decode(glb.subarray(20, 20 + view.getUint32(12, true))));
}

async function converted(meshes: ImportedMesh[]) {
  const glb = convertStep(importer({ success: true, meshes }), new Uint8Array(0));
  const gltf = await loadGlb(glb);
  return { glb, json: jsonOf(glb), gltf };
}

describe('STEP to GLB', { timeout: 60_000 }, () => {
  test('an uncoloured solid gets one material of the default grey, in linear light', async () => {
    const { json, gltf } = await converted([square()]);
    expect(json.materials).toHaveLength(1);
    const [r, g, b, a] = json.materials[0]!.pbrMetallicRoughness.baseColorFactor;
    expect([r, g, b, a]).toEqual([expect.closeTo(0.578, 3), expect.closeTo(0.578, 3), expect.closeTo(0.578, 3), 1]);
    expect(json.materials[0]!.pbrMetallicRoughness).toMatchObject({ metallicFactor: 0, roughnessFactor: 1 });
    expect(json.asset).toEqual({ version: '2.0', generator: 'Tiru STEP' });
    expect(json.accessors[0]).toMatchObject({ count: 4, min: [0, 0, 0], max: [1, 1, 0], type: 'VEC3' });
    expect(json.meshes[0]!.primitives[0]!.attributes).toEqual({ POSITION: 0, NORMAL: 1 });
    const mesh = gltf.scene.getObjectByProperty('type', 'Mesh') as Mesh;
    expect(mesh.geometry.index!.count).toBe(6);
    expect((mesh.material as MeshStandardMaterial).color.r).toBeCloseTo(0.578, 3);
  });

  test('two face colours give two primitives in the order they first appear', async () => {
    const { json, gltf } = await converted([
      strip([
        { first: 2, last: 3, color: RED },
        { first: 0, last: 1, color: BLUE },
      ]),
    ]);
    const primitives = json.meshes[0]!.primitives;
    const colours = primitives.map((p) => json.materials[p.material]!.pbrMetallicRoughness.baseColorFactor);
    expect(colours).toEqual([[0, 0, 1, 1], [1, 0, 0, 1]]);
    expect(primitives.map((p) => json.accessors[p.indices]!.count)).toEqual([6, 6]);
    // The default grey, which no triangle kept, is not written.
    expect(json.materials).toHaveLength(2);
    expect(json.meshes[0]!.name).toBeUndefined();
    expect(gltf.scene.getObjectsByProperty('type', 'Mesh')).toHaveLength(2);
  });

  test('a face range past the last triangle is clipped to the mesh, a colourless face keeps the mesh colour', async () => {
    const { json } = await converted([
      strip([
        { first: -5, last: 0, color: null },
        { first: 1, last: 99, color: RED },
      ]),
    ]);
    expect(json.meshes[0]!.primitives.map((p) => json.accessors[p.indices]!.count)).toEqual([3, 9]);
  });

  test('materials are shared between meshes by colour, and each mesh gets a node', async () => {
    const { json } = await converted([square({ color: RED }), square({ name: 'other', color: RED, attributes: { position: square().attributes.position, normal: { array: [0, 0, 1] } } })]);
    expect(json.materials).toHaveLength(1);
    expect(json.nodes).toEqual([{ mesh: 0, name: 'square' }, { mesh: 1, name: 'other' }]);
    // Normals of the wrong length are left out.
    expect(json.meshes[1]!.primitives[0]!.attributes).toEqual({ POSITION: 3 });
  });

  test('buffer views are packed without gaps', async () => {
    const { glb, json } = await converted([square(), strip([{ first: 0, last: 0, color: BLUE }])]);
    let offset = 0;
    for (const view of json.bufferViews) {
      expect(view.byteOffset).toBe(offset);
      offset += view.byteLength;
    }
    expect(json.buffers).toEqual([{ byteLength: offset }]);
    const jsonBytes = new DataView(glb.buffer).getUint32(12, true);
    expect(glb.length).toBe(20 + jsonBytes + 8 + offset);
  });

  test('meshes with fewer than three vertices or without triangles are skipped', async () => {
    const point: ImportedMesh = { attributes: { position: { array: [0, 0, 0, 1, 1, 1] } }, index: { array: [0, 1, 0] } };
    const noTriangle = square({ index: { array: [0, 1] } });
    const { json } = await converted([point, noTriangle, square()]);
    expect(json.nodes).toEqual([{ mesh: 0, name: 'square' }]);
  });

  test.each([
    ['the importer could not read the file', importer({ success: false }), 'stepInvalidFile'],
    ['no mesh has a triangle', importer({ success: true, meshes: [square({ index: { array: [] } })] }), 'stepEmpty'],
    ['no mesh at all', importer({ success: true, meshes: [] }), 'stepEmpty'],
    ['memory at the ceiling and a mesh without triangles', importer({ success: true, meshes: [square(), square({ index: undefined })] }, 2 ** 31), 'stepTooLarge'],
    ['an out-of-memory abort', importer(new Error('Aborted(OOM)')), 'stepTooLarge'],
    ['memory that cannot grow', importer(new Error('Cannot enlarge memory arrays to size 2147549184 bytes')), 'stepTooLarge'],
    ['out of memory in any letter case', importer(new Error('Out Of Memory')), 'stepTooLarge'],
    ['any other failure', importer(new Error('unreachable')), 'unreachable'],
  ])('%s', (_name, stepImporter, expected) => {
    expect(failureOf(() => convertStep(stepImporter, new Uint8Array(0)))).toBe(expected);
  });
});

describe('GLB writer', () => {
  test('a JSON text of 1,001 bytes is padded with 3 blanks', () => {
    const json = { a: 'x'.repeat(1001 - 8) };
    const glb = writeGlb(json, [Uint8Array.of(1, 2, 3, 4)]);
    const view = new DataView(glb.buffer);
    expect(view.getUint32(0, true)).toBe(0x46546c67);
    expect(view.getUint32(4, true)).toBe(2);
    expect(view.getUint32(8, true)).toBe(glb.length);
    expect(view.getUint32(12, true)).toBe(1004);
    expect([...glb.subarray(20 + 1001, 20 + 1004)]).toEqual([0x20, 0x20, 0x20]);
    expect(view.getUint32(20 + 1004, true)).toBe(4);
    expect(view.getUint32(24 + 1004, true)).toBe(0x004e4942);
    expect([...glb.subarray(28 + 1004)]).toEqual([1, 2, 3, 4]);
    expect(glb.length).toBe(20 + 1004 + 8 + 4);
  });
});

// The importer itself, on files of Debian's occt-misc; skipped where the package is absent.
const STEP_SAMPLES = '/usr/share/opencascade/data/step';
describe.skipIf(!existsSync(STEP_SAMPLES))('STEP importer', () => {
  let occt: StepImporter;
  beforeAll(async () => {
    const load = createRequire(import.meta.url)('occt-import-js') as () => Promise<StepImporter>;
    occt = await load();
  }, 120_000);

  test.each(['screw.step', 'linkrods.step'])(
    '%s converts to a GLB that three.js loads',
    async (name) => {
      const glb = convertStep(occt, new Uint8Array(readFileSync(`${STEP_SAMPLES}/${name}`)));
      const gltf = await loadGlb(glb);
      let triangles = 0;
      gltf.scene.traverse((object) => {
        if ((object as Mesh).isMesh) triangles += (object as Mesh).geometry.index!.count / 3;
      });
      expect(triangles).toBeGreaterThan(100);
    },
    300_000,
  );

  test.each([
    ['garbage', new TextEncoder().encode('this is not a STEP file\n'.repeat(40))],
    ['an empty file', new Uint8Array(0)],
    ['a cut-off header', new TextEncoder().encode('ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((')],
  ])('%s fails with stepInvalidFile', (_name, bytes) => {
    expect(failureOf(() => convertStep(occt, bytes))).toBe('stepInvalidFile');
  });
});

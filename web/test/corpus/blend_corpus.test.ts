// The Blender reader on the .blend files of Debian's assimp-testmodels: files saved by 2.69 to
// 2.93 show their meshes; older ones (4-byte pointers, gzip, big-endian, faces kept only in the
// pre-2.63 layout) parse their headers and structure description and end in blendUnsupported.
import { readdirSync, readFileSync } from 'node:fs';
import { describe, expect, test } from 'vitest';
import { readBlend } from '../../src/workers/blend/blend_reader';
import { failureOf } from '../support/failure_of.ts';

const FOLDER = '/usr/share/assimp/models/BLEND/';
const read = (name: string) => readBlend(new Uint8Array(readFileSync(`${FOLDER}${name}`)));

describe('Blender files from the assimp test models', () => {
  test.each([
    { name: 'BlenderDefault_269.blend', version: '2.69', triangles: 12 },
    { name: 'BlenderDefault_271.blend', version: '2.71', triangles: 12 },
    { name: 'BlenderDefault_276.blend', version: '2.76', triangles: 12 },
    { name: 'BlenderMaterial_269.blend', version: '2.69', triangles: 12 },
    { name: 'test_279.blend', version: '2.79', triangles: 44 },
    { name: 'plane_2_textures_2_texcoords_279.blend', version: '2.79', triangles: 2 },
    { name: 'box.blend', version: '2.93', triangles: 12 },
  ])('$name shows its meshes', ({ name, version, triangles }) => {
    const result = read(name);
    expect(result).toMatchObject({ version, triangles, skipped: 0 });
    for (const mesh of result.meshes) expect(mesh.position.every(Number.isFinite)).toBe(true);
  });

  test.each(['BlenderDefault_248.blend', 'CubeHierarchy_248.blend', 'BlenderDefault_250_Compressed.blend', 'MirroredCube_252.blend', 'yxa_1.blend'])(
    '%s ends in blendUnsupported',
    (name) => {
      expect(failureOf(() => read(name))).toBe('blendUnsupported');
    },
  );

  test('no file of the folder throws anything but a failure key', () => {
    for (const name of readdirSync(FOLDER).filter((entry) => entry.endsWith('.blend'))) {
      expect(failureOf(() => read(name))).toMatch(/^(blend[A-Za-z]+|no failure)$/);
    }
  });
});

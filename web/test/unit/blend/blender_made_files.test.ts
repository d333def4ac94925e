// Files written by Blender 3.4 itself (test/fixtures/blend/make_blend_fixtures.py), checked
// against what Blender made of them: world matrices, evaluated vertices, visibility.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { describe, expect, test } from 'vitest';
import { readBlend, type BlendResult } from '../../../src/workers/blend/blend_reader';
import { expectOutward, points } from '../../support/blend_checks.ts';
import { failureOf } from '../../support/failure_of.ts';
import { withLargeHeaders } from '../../support/blend_large_header.ts';

const fixture = (name: string) => new Uint8Array(readFileSync(new URL(`../../fixtures/blend/${name}`, import.meta.url)));
const blender = JSON.parse(new TextDecoder().decode(fixture('scene.json'))) as {
  version: string;
  objects: Record<string, { matrix: number[][]; points: number[][] | null }>;
};

const zstdFile = fixture('scene_zstd.blend');
const plainFile = new Uint8Array(execFileSync('zstd', ['-q', '-d', '-c'], { input: zstdFile }));
const scene = readBlend(zstdFile);

const meshNamed = (result: BlendResult, name: string) => result.meshes.find((mesh) => mesh.name === name);
// Distinct points, rounded, in a fixed order: our meshes split vertices per face.
const pointSet = (list: number[][]) => [...new Set(list.map((p) => p.map((v) => (Math.round(v * 1e4) / 1e4 || 0).toFixed(4)).join(' ')))].sort();

describe('placement matches Blender', () => {
  const compared = Object.entries(blender.objects).filter(([, object]) => object.points);
  test.each(compared)('%s', (name, object) => {
    const mesh = meshNamed(scene, name);
    expect(mesh, name).toBeDefined();
    expect(pointSet(points(mesh!.position))).toEqual(pointSet(object.points!));
  });

  test('the rotation modes, the parented child, the mirror and the posed armature are all compared', () => {
    const names = compared.map(([name]) => name);
    for (const mode of ['QUATERNION', 'AXIS_ANGLE', 'XYZ', 'XZY', 'YXZ', 'YZX', 'ZXY', 'ZYX']) expect(names).toContain(`rot_${mode}`);
    expect(names).toEqual(expect.arrayContaining(['child', 'mirrored', 'posed']));
  });
});

describe('what the scene reports', () => {
  test('mirrored copies on x and z keep their faces pointing outward', () => {
    expectOutward({ ...scene, meshes: [meshNamed(scene, 'mirrored')!] });
    expect(meshNamed(scene, 'mirrored')!.index.length / 3).toBe(4 * 12);
  });

  test('objects hidden in the view layer or disabled in the viewport are left out', () => {
    const names = scene.meshes.map((mesh) => mesh.name);
    expect(names).not.toContain('hidden_in_layer');
    expect(names).not.toContain('viewport_disabled');
    expect(scene.skipped).toBe(0);
  });

  test('the subdivision modifier is listed as not applied, the armature posed, the version 3.4', () => {
    expect(scene.unsupportedModifiers).toEqual(['Subsurf']);
    expect(scene.posed).toBe(true);
    expect(scene.version).toBe('3.4');
    expect(blender.version).toMatch(/^3\.4/);
  });
});

describe('file forms read alike', () => {
  test.each([
    ['plain', plainFile],
    ['the 17-byte header form', withLargeHeaders(plainFile)],
  ])('%s reads like the zstd file', (_form, bytes) => {
    const result = readBlend(bytes);
    expect(result.meshes.map((mesh) => mesh.name)).toEqual(scene.meshes.map((mesh) => mesh.name));
    result.meshes.forEach((mesh, i) => expect(Array.from(mesh.position)).toEqual(Array.from(scene.meshes[i]!.position)));
  });
});

describe('materials and images', () => {
  const textured = readBlend(fixture('textured.blend'));
  const material = (name: string) => textured.materials.find((m) => m.name === name)!;

  test('a packed PNG linked to Base Color is the texture', () => {
    const image = textured.images[material('packed').texture]!;
    expect(image.mime).toBe('image/png');
    expect(Array.from(image.bytes.subarray(0, 4))).toEqual([0x89, 0x50, 0x4e, 0x47]);
  });

  test('an image kept outside the file leaves the Base Color', () => {
    expect(material('unpacked').texture).toBe(-1);
    material('unpacked').color.forEach((value, i) => expect(value).toBeCloseTo([0.2, 0.4, 0.6][i]!, 5));
  });
});

test('a file of only lights and cameras has nothing to show', () => {
  expect(failureOf(() => readBlend(fixture('lights_only.blend')))).toBe('blendEmpty');
});

import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { extname, join } from 'node:path';
import type { BufferGeometry, Mesh } from 'three';
import { OBJLoader } from 'three/examples/jsm/loaders/OBJLoader.js';
import { PLYLoader } from 'three/examples/jsm/loaders/PLYLoader.js';
import { STLLoader } from 'three/examples/jsm/loaders/STLLoader.js';
import { describe, expect, test } from 'vitest';
import { parserFor, type LargeFormat } from '../../src/workers/large_parse';
import { ModelFailure } from '../../src/workers/model_failure';

// Debian's assimp-testmodels: models written by many programs. Skipped where absent.
const MODELS = '/usr/share/assimp/models';
const FOLDERS: Array<[string, LargeFormat]> = [
  ['STL', 'stl'],
  ['PLY', 'ply'],
  ['OBJ', 'obj'],
];

const corpus = FOLDERS.flatMap(([folder, format]) => {
  const dir = join(MODELS, folder);
  if (!existsSync(dir)) return [];
  return readdirSync(dir)
    .filter((name) => extname(name).toLowerCase() === `.${format}`)
    .map((name) => ({ name: `${folder}/${name}`, path: join(dir, name), format }));
});

function ourTriangles(format: LargeFormat, bytes: Uint8Array, pieceBytes: number): number | string {
  const parser = parserFor(format, bytes.length);
  try {
    for (let at = 0; at < bytes.length; at += pieceBytes) parser.push(bytes.subarray(at, at + pieceBytes));
    return parser.finish().triangles;
  } catch (error) {
    return error instanceof ModelFailure ? error.key : `unexpected: ${String(error)}`;
  }
}

// Where three.js's loaders draw a file differently, the count a reader should give.
const KNOWN_DIFFERENCES: Record<string, number> = {
  // OBJLoader draws every element of an object that starts with lines as lines; its six quads are 12 triangles.
  'OBJ/testmixed.obj': 12,
};

const trianglesOf = (geometry: BufferGeometry) => (geometry.index ?? geometry.getAttribute('position')).count / 3;

function threeTriangles(format: LargeFormat, bytes: Uint8Array): number {
  const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer;
  if (format === 'stl') return trianglesOf(new STLLoader().parse(buffer));
  if (format === 'ply') return trianglesOf(new PLYLoader().parse(buffer));
  let triangles = 0;
  new OBJLoader().parse(new TextDecoder().decode(bytes)).traverse((object) => {
    if ((object as Mesh).isMesh) triangles += trianglesOf((object as Mesh).geometry);
  });
  return triangles;
}

describe.skipIf(corpus.length === 0)('outside corpus', { timeout: 60_000 }, () => {
  test('holds the named models', () => {
    const names = corpus.map((model) => model.name);
    expect(names).toEqual(expect.arrayContaining(['STL/Spider_binary.stl', 'STL/Spider_ascii.stl', 'PLY/cube_binary.ply']));
  });

  test.each(corpus)('$name parses like three.js reads it, or fails as invalid', ({ name, path, format }) => {
    const bytes = new Uint8Array(readFileSync(path));
    const ours = ourTriangles(format, bytes, 1_024_000);
    expect(ourTriangles(format, bytes, 4093)).toBe(ours);
    if (ours === 'model3dInvalid') return;
    expect(ours).toBe(KNOWN_DIFFERENCES[name] ?? threeTriangles(format, bytes));
  });
});

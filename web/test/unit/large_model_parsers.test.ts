import { describe, expect, test } from 'vitest';
import type { LargeModelResult } from '../../src/workers/geometry_part';
import { parserFor, type LargeFormat } from '../../src/workers/large_parse';
import { ModelFailure } from '../../src/workers/model_failure';
import { NumberReader } from '../../src/workers/number_reader';
import { asciiStl, binaryStl, concat, plyFile, text, type PlyModel, type Triangle } from '../support/model_files';

// Pieces of a few bytes cut every record and every line somewhere.
const PIECE_SIZES = [1, 2, 3, 5, 7, 13, 50, 64, Infinity];

function parseInPieces(format: LargeFormat, bytes: Uint8Array, pieceBytes: number): LargeModelResult {
  const parser = parserFor(format, bytes.length);
  const step = Math.min(pieceBytes, Math.max(1, bytes.length));
  for (let at = 0; at < bytes.length; at += step) parser.push(bytes.slice(at, at + step));
  return parser.finish();
}

// The plain content of a result, for comparing.
function plain(result: LargeModelResult) {
  return {
    triangles: result.triangles,
    bounds: result.bounds,
    parts: result.parts.map((part) => ({
      positions: Array.from(part.positions),
      index: part.index && Array.from(part.index),
      colors: part.colors && Array.from(part.colors),
      triangles: part.triangles,
    })),
  };
}

function outcome(format: LargeFormat, bytes: Uint8Array, pieceBytes = Infinity): ReturnType<typeof plain> | string {
  try {
    return plain(parseInPieces(format, bytes, pieceBytes));
  } catch (error) {
    if (error instanceof ModelFailure) return error.key;
    throw error;
  }
}

// Every piece size gives the same answer as the whole file in one piece.
function expectSameInEveryPieceSize(format: LargeFormat, bytes: Uint8Array) {
  const whole = outcome(format, bytes);
  for (const size of PIECE_SIZES) expect(outcome(format, bytes, size), `pieces of ${size}`).toEqual(whole);
  return whole;
}

const tri = (...values: number[]) => values as Triangle;
const twoTriangles = [tri(0, 0, 0, 1, 0, 0, 0, 1, 0), tri(1.5, -2, 3e2, 4, 5, 6, -7, 8.25, 9)];

describe('number reader', () => {
  test.each([
    ['1', [1]],
    ['-2.5 +3e2', [-2.5, 300]],
    ['1E-2\t.5\r5.', [0.01, 0.5, 5]],
    ['  -0.000125e+3', [-0.125]],
    ['1/2/3', [1]],
    ['Infinity -Infinity', [Infinity, -Infinity]],
    ['nan', [NaN]],
    ['abc', [NaN]],
    ['', [NaN]],
    ['1e 2', [1, NaN, 2]],
  ])('%j', (input, expected) => {
    const reader = new NumberReader();
    const bytes = text(input);
    reader.reset(bytes, 0, bytes.length);
    expect(expected.map(() => reader.read())).toEqual(expected);
  });
});

describe('STL', () => {
  test('a file of 84 + 50·n bytes is binary even when its header starts with "solid"', () => {
    const result = expectSameInEveryPieceSize('stl', binaryStl(twoTriangles, 'solid looks like text'));
    expect(result).toMatchObject({
      triangles: 2,
      bounds: { min: [-7, -2, 0], max: [4, 8.25, 300] },
      parts: [{ positions: twoTriangles.flat(), triangles: 2, index: undefined }],
    });
  });

  test.each([
    ['line feeds', asciiStl(twoTriangles)],
    ['carriage returns and tabs', asciiStl(twoTriangles, '\r\n').replaceAll('      vertex', '\t\tvertex')],
    ['no line feed at the end', asciiStl(twoTriangles).trimEnd()],
    ['a vertex count cut down to a multiple of three', asciiStl(twoTriangles).replace('endsolid', 'vertex 1 1 1\nendsolid')],
  ])('ASCII with %s', (_name, file) => {
    expect(expectSameInEveryPieceSize('stl', text(file))).toMatchObject({ triangles: 2, parts: [{ positions: twoTriangles.flat() }] });
  });

  test.each([
    ['an empty file', new Uint8Array(0)],
    ['a binary file cut in its last record', binaryStl(twoTriangles).subarray(0, 84 + 50 + 20)],
    ['a binary file with a record too many', concat([binaryStl(twoTriangles), new Uint8Array(50)])],
    ['a binary header counting no triangle', binaryStl([])],
    ['ASCII without a vertex', text('solid x\nendsolid x\n')],
    ['ASCII with a vertex of two numbers', text(asciiStl(twoTriangles).replace('vertex 1 0 0', 'vertex 1 0'))],
    ['ASCII with a vertex number that is a word', text(asciiStl(twoTriangles).replace('vertex 1 0 0', 'vertex 1 0 zero'))],
    ['random bytes', Uint8Array.from({ length: 300 }, (_, i) => (i * 7919) % 251)],
  ])('%s fails as invalid', (_name, file) => {
    for (const size of PIECE_SIZES) expect(outcome('stl', file, size)).toBe('model3dInvalid');
  });
});

describe('OBJ', () => {
  const square = 'v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n';

  test.each([
    ['a quad with full corners is a fan', `${square}vt 0 0\nvn 0 0 1\nf 1/1/1 2/2/2 3/3/3 4/4/4\n`, [0, 1, 2, 0, 2, 3]],
    ['negative corners count back from the vertices read', `${square}f -3 -2 -1\n`, [1, 2, 3]],
    ['corners without texture, and a last line without line feed', `${square}f 1//1 2//1 3//1`, [0, 1, 2]],
    ['leading blanks, tabs and carriage returns', `  v 0 0 0\r\n\tv 1 0 0\r\nv\t1 1 0\r\n f\t1 2  3 \r\n`, [0, 1, 2]],
    ['a face of two corners is skipped', `${square}f 1 2\nf 1 2 3\n`, [0, 1, 2]],
    ['comments, groups and materials are ignored', `# c\nmtllib a.mtl\ng g\n${square}usemtl m\ns off\nf 4 3 2\n`, [3, 2, 1]],
  ])('%s', (_name, file, index) => {
    const result = expectSameInEveryPieceSize('obj', text(file));
    expect(result).toMatchObject({ parts: [{ index, triangles: index.length / 3 }] });
  });

  test.each([
    ['an index naming no vertex', `${square}f 1 2 5\n`],
    ['index 0', `${square}f 0 1 2\n`],
    ['a negative index before the first vertex', `v 0 0 0\nf -1 -2 -3\n`],
    ['a word as corner', `${square}f a b c\n`],
    ['vertices without faces', square],
    ['faces without vertices', 'f 1 2 3\n'],
    ['an empty file', ''],
  ])('%s fails as invalid', (_name, file) => {
    for (const size of PIECE_SIZES) expect(outcome('obj', text(file), size)).toBe('model3dInvalid');
  });
});

describe('PLY', () => {
  const model: PlyModel = {
    vertices: [
      { x: 0, y: 0, z: 0, rgb: [255, 0, 0] },
      { x: 1, y: 0, z: 0, rgb: [0, 255, 0] },
      { x: 1, y: 1, z: 0.5, rgb: [0, 0, 255] },
      { x: 0, y: 1, z: -2, rgb: [9, 8, 7] },
    ],
    faces: [[0, 1, 2, 3], [3, 2, 1]],
  };
  const expected = {
    triangles: 3,
    bounds: { min: [0, 0, -2], max: [1, 1, 0.5] },
    parts: [
      {
        positions: [0, 0, 0, 1, 0, 0, 1, 1, 0.5, 0, 1, -2],
        index: [0, 1, 2, 0, 2, 3, 3, 2, 1],
        colors: [255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 8, 7],
        triangles: 3,
      },
    ],
  };
  const formats = ['ascii', 'binary_little_endian', 'binary_big_endian'] as const;
  const variants = formats.flatMap((format) => [
    { format, faceListName: 'vertex_indices' as const, extras: false },
    { format, faceListName: 'vertex_index' as const, extras: true },
  ]);

  test.each(variants)('$format, face list $faceListName, extra properties $extras', ({ format, faceListName, extras }) => {
    expect(expectSameInEveryPieceSize('ply', plyFile({ ...model, faceListName, extras }, format))).toEqual(expected);
  });

  test('without colours there is no colour buffer', () => {
    const plainModel = { ...model, vertices: model.vertices.map(({ x, y, z }) => ({ x, y, z })) };
    expect(outcome('ply', plyFile(plainModel, 'binary_little_endian'))).toMatchObject({ parts: [{ colors: undefined }] });
  });

  test('float colours are scaled from 0..1 and clamped', () => {
    const file = 'ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\nproperty float red\nproperty float green\nproperty float blue\nelement face 1\nproperty list uchar uint vertex_indices\nend_header\n0 0 0 1 0.5 2\n1 0 0 0 0 -1\n0 1 0 0 0 0\n3 0 1 2\n';
    expect(outcome('ply', text(file))).toMatchObject({ parts: [{ colors: [255, 128, 255, 0, 0, 0, 0, 0, 0] }] });
  });

  const header = (lines: string) => `ply\nformat binary_little_endian 1.0\n${lines}\nend_header\n`;
  const pad = (bytes: number) => new Uint8Array(bytes);
  const valid = plyFile(model, 'binary_little_endian');
  const validAscii = new TextDecoder().decode(plyFile(model, 'ascii'));

  test.each([
    ['a point cloud', plyFile({ vertices: model.vertices, faces: [] }, 'ascii')],
    ['a header of 70,000 bytes', text(validAscii.replace('comment', `${'comment padding padding padding\n'.repeat(2200)}comment`))],
    ['a header that never ends', text(`ply\nformat ascii 1.0\n${'x'.repeat(70_000)}`)],
    ['4,000,000,000 vertices declared in a 1 KB file', concat([text(header('element vertex 4000000000\nproperty uchar x')), pad(1000)])],
    ['text counts the file cannot hold', text(validAscii.replace('element vertex 4', 'element vertex 400'))],
    ['data shorter than its counts', valid.subarray(0, valid.length - 3)],
    ['ASCII data shorter than its counts', text(validAscii.split('\n').slice(0, -3).join('\n'))],
    ['an index past the vertices', plyFile({ vertices: model.vertices, faces: [[0, 1, 4]] }, 'binary_little_endian')],
    ['a negative index', plyFile({ vertices: model.vertices, faces: [[0, -1, 2]] }, 'ascii')],
    ['an unreadable number', text(validAscii.replace('\n1 1 0.5', '\n1 one 0.5'))],
    ['a missing format', text(validAscii.replace('format ascii 1.0\n', ''))],
    ['an unknown format', text(validAscii.replace('format ascii', 'format zip'))],
    ['an unknown type', text(validAscii.replace('property float y', 'property quad y'))],
    ['a list without its count type', text(validAscii.replace('property list uchar int', 'property list int'))],
    ['a count that is not a number', text(validAscii.replace('element face 2', 'element face two'))],
    ['a negative count', text(validAscii.replace('element face 2', 'element face -2'))],
    ['no x', text(validAscii.replace('property float x', 'property float w'))],
    ['no vertex element', text('ply\nformat ascii 1.0\nelement face 0\nproperty list uchar int vertex_indices\nend_header\n')],
    ['a first line other than "ply"', text(validAscii.replace('ply', 'plx'))],
    ['an empty file', new Uint8Array(0)],
  ])('%s fails as invalid', (_name, file) => {
    for (const size of PIECE_SIZES) expect(outcome('ply', file, size)).toBe('model3dInvalid');
  });

  test('an element of records without properties is stepped over at once', () => {
    const file = concat([text(header('element vertex 3\nproperty float x\nproperty float y\nproperty float z\nelement nothing 4000000000\nelement face 1\nproperty list uchar int vertex_indices')), new Uint8Array(36), Uint8Array.of(3, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0)]);
    expect(outcome('ply', file, 5)).toMatchObject({ triangles: 1 });
  });
});

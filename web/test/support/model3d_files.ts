import { writeGlb } from '../../src/workers/glb_writer';
import { asciiStl, binaryStl, plyFile, type Triangle } from './model_files';

// A cube from 0 to `edge` on each axis: 8 corners, 6 faces of two triangles.
export const CUBE_CORNERS: [number, number, number][] = [
  [0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0],
  [0, 0, 1], [1, 0, 1], [1, 1, 1], [0, 1, 1],
];
export const CUBE_QUADS = [
  [0, 3, 2, 1], [4, 5, 6, 7], [0, 1, 5, 4],
  [2, 3, 7, 6], [1, 2, 6, 5], [0, 4, 7, 3],
];

const corner = (index: number, edge: number) => CUBE_CORNERS[index]!.map((c) => c * edge);

export function cubeTriangles(edge: number): Triangle[] {
  return CUBE_QUADS.flatMap(([a, b, c, d]) => [
    [...corner(a!, edge), ...corner(b!, edge), ...corner(c!, edge)] as Triangle,
    [...corner(a!, edge), ...corner(c!, edge), ...corner(d!, edge)] as Triangle,
  ]);
}

// A GLB of triangles without indices; `padTo` grows the position buffer with degenerate
// triangles at the origin corner until the file is at least that many bytes.
// `mode` is the glTF primitive mode of the corners: 4 triangles, 0 points, 1 lines.
export function trianglesGlb(triangles: readonly Triangle[], padTo = 0, mode = 4): Uint8Array {
  const extra = Math.max(0, Math.ceil((padTo - 1000) / 36) - triangles.length);
  const count = (triangles.length + extra) * 3;
  const positions = new Float32Array(count * 3);
  positions.set(triangles.flat());
  const bytes = new Uint8Array(positions.buffer);
  const json = {
    asset: { version: '2.0' },
    scene: 0,
    scenes: [{ nodes: [0] }],
    nodes: [{ mesh: 0 }],
    meshes: [{ primitives: [{ attributes: { POSITION: 0 }, mode }] }],
    accessors: [{ bufferView: 0, componentType: 5126, type: 'VEC3', count, min: axisExtent(positions, Math.min), max: axisExtent(positions, Math.max) }],
    bufferViews: [{ buffer: 0, byteOffset: 0, byteLength: bytes.length, target: 34962 }],
    buffers: [{ byteLength: bytes.length }],
  };
  return writeGlb(json, [bytes]);
}

function axisExtent(positions: Float32Array, pick: (a: number, b: number) => number): number[] {
  const extent = [positions[0]!, positions[1]!, positions[2]!];
  for (let i = 3; i < positions.length; i++) extent[i % 3] = pick(extent[i % 3]!, positions[i]!);
  return extent;
}

export function cubeObj(edge: number, mtllib: string): string {
  const vertices = CUBE_CORNERS.map((c) => `v ${c.map((x) => x * edge).join(' ')}`);
  const uvs = ['vt 0 0', 'vt 1 0', 'vt 1 1', 'vt 0 1'];
  const faces = CUBE_QUADS.map((quad) => `f ${quad.map((v, i) => `${v + 1}/${i + 1}`).join(' ')}`);
  return [`mtllib ${mtllib}`, ...vertices, ...uvs, 'usemtl wood', ...faces, ''].join('\n');
}

export function cubeStl(edge: number, form: 'binary' | 'ascii'): Uint8Array {
  return form === 'binary' ? binaryStl(cubeTriangles(edge)) : new TextEncoder().encode(asciiStl(cubeTriangles(edge)));
}

export function cubePly(edge: number): Uint8Array {
  return plyFile(
    {
      vertices: CUBE_CORNERS.map(([x, y, z]) => ({ x: x * edge, y: y * edge, z: z * edge })),
      faces: CUBE_QUADS,
    },
    'binary_little_endian',
  );
}

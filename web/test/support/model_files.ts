// Small model files built at test time.

export type Triangle = [number, number, number, number, number, number, number, number, number];

export function binaryStl(triangles: readonly Triangle[], header = 'solid binary in disguise'): Uint8Array {
  const bytes = new Uint8Array(84 + 50 * triangles.length);
  const view = new DataView(bytes.buffer);
  bytes.set(new TextEncoder().encode(header.slice(0, 80)));
  view.setUint32(80, triangles.length, true);
  triangles.forEach((triangle, t) => {
    triangle.forEach((value, i) => view.setFloat32(84 + t * 50 + 12 + i * 4, value, true));
  });
  return bytes;
}

// A binary STL of `count` triangles in chunks, so that a large file never sits in memory whole.
export function* binaryStlChunks(count: number, trianglesPerChunk = 100_000): Generator<Uint8Array> {
  const header = new Uint8Array(84);
  new DataView(header.buffer).setUint32(80, count, true);
  yield header;
  for (let done = 0; done < count; done += trianglesPerChunk) {
    const n = Math.min(trianglesPerChunk, count - done);
    const chunk = new Uint8Array(n * 50);
    const view = new DataView(chunk.buffer);
    for (let t = 0; t < n; t++) {
      const x = done + t;
      for (let corner = 0; corner < 3; corner++) {
        view.setFloat32(t * 50 + 12 + corner * 12, x, true);
        view.setFloat32(t * 50 + 16 + corner * 12, corner, true);
      }
    }
    yield chunk;
  }
}

export function asciiStl(triangles: readonly Triangle[], lineEnd = '\n'): string {
  const facets = triangles.map((t) =>
    [
      '  facet normal 0 0 1',
      '    outer loop',
      `      vertex ${t[0]} ${t[1]} ${t[2]}`,
      `      vertex ${t[3]} ${t[4]} ${t[5]}`,
      `      vertex ${t[6]} ${t[7]} ${t[8]}`,
      '    endloop',
      '  endfacet',
    ].join(lineEnd),
  );
  return ['solid test', ...facets, 'endsolid test', ''].join(lineEnd);
}

export interface PlyVertex {
  x: number;
  y: number;
  z: number;
  rgb?: [number, number, number];
}

export interface PlyModel {
  vertices: PlyVertex[];
  faces: number[][];
  faceListName?: 'vertex_indices' | 'vertex_index';
  // Properties the readers must step over: a double after z and a face flag after the list.
  extras?: boolean;
}

// The same model as ASCII, binary little-endian or binary big-endian PLY.
export function plyFile(model: PlyModel, format: 'ascii' | 'binary_little_endian' | 'binary_big_endian'): Uint8Array {
  const colours = model.vertices.some((v) => v.rgb);
  const listName = model.faceListName ?? 'vertex_indices';
  const header = [
    'ply',
    `format ${format} 1.0`,
    'comment made by a test',
    `element vertex ${model.vertices.length}`,
    'property float x',
    'property float y',
    'property float z',
    ...(model.extras ? ['property double confidence'] : []),
    ...(colours ? ['property uchar red', 'property uchar green', 'property uchar blue'] : []),
    `element face ${model.faces.length}`,
    `property list uchar int ${listName}`,
    ...(model.extras ? ['property uchar flags'] : []),
    'end_header',
    '',
  ].join('\n');
  const head = new TextEncoder().encode(header);
  if (format === 'ascii') {
    const rows = [
      ...model.vertices.map((v) => [v.x, v.y, v.z, ...(model.extras ? [0.5] : []), ...(colours ? (v.rgb ?? [0, 0, 0]) : [])].join(' ')),
      ...model.faces.map((f) => [f.length, ...f, ...(model.extras ? [7] : [])].join(' ')),
    ];
    return concat([head, new TextEncoder().encode(rows.join('\n') + '\n')]);
  }
  const little = format === 'binary_little_endian';
  const vertexBytes = 12 + (model.extras ? 8 : 0) + (colours ? 3 : 0);
  const faceBytes = model.faces.reduce((sum, f) => sum + 1 + 4 * f.length + (model.extras ? 1 : 0), 0);
  const body = new Uint8Array(model.vertices.length * vertexBytes + faceBytes);
  const view = new DataView(body.buffer);
  let at = 0;
  for (const v of model.vertices) {
    for (const value of [v.x, v.y, v.z]) {
      view.setFloat32(at, value, little);
      at += 4;
    }
    if (model.extras) {
      view.setFloat64(at, 0.5, little);
      at += 8;
    }
    if (colours) for (const c of v.rgb ?? [0, 0, 0]) view.setUint8(at++, c);
  }
  for (const face of model.faces) {
    view.setUint8(at++, face.length);
    for (const index of face) {
      view.setInt32(at, index, little);
      at += 4;
    }
    if (model.extras) view.setUint8(at++, 7);
  }
  return concat([head, body]);
}

export function concat(parts: readonly Uint8Array[]): Uint8Array {
  const bytes = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  return bytes;
}

export const text = (value: string): Uint8Array => new TextEncoder().encode(value);

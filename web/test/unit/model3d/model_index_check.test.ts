import { Coord3D, Line, Mesh, Model, RGBColor, Triangle, Coord2D } from 'online-3d-viewer';
import { expect, test } from 'vitest';
import { modelIndicesHold } from '../../../src/views/model3d/model_index_check';

// One mesh of three vertices, one normal, one UV and one colour, holding the triangle and lines given.
function modelOf(triangle: Triangle | null, lines: number[][] = []): Model {
  const mesh = new Mesh();
  for (const x of [0, 1, 2]) mesh.AddVertex(new Coord3D(x, x * x, 0));
  mesh.AddNormal(new Coord3D(0, 0, 1));
  mesh.AddTextureUV(new Coord2D(0, 0));
  mesh.AddVertexColor(new RGBColor(1, 2, 3));
  if (triangle) mesh.AddTriangle(triangle);
  for (const line of lines) mesh.AddLine(new Line(line));
  const model = new Model();
  model.AddMeshToRootNode(mesh);
  return model;
}

test.each<[string, Triangle | null, number[][], boolean]>([
  ['a sound triangle with normals, UVs and colours', new Triangle(0, 1, 2).SetNormals(0, 0, 0).SetTextureUVs(0, 0, 0).SetVertexColors(0, 0, 0), [], true],
  ['a sound line', null, [[0, 2, 1]], true],
  ['a vertex index one past the end', new Triangle(0, 1, 3), [], false],
  ['a negative vertex index', new Triangle(-1, 1, 2), [], false],
  ['a vertex index that is not a whole number', new Triangle(0, 1.5, 2), [], false],
  ['a normal index past the end', new Triangle(0, 1, 2).SetNormals(0, 1, 0), [], false],
  ['a UV index past the end', new Triangle(0, 1, 2).SetTextureUVs(0, 0, 255), [], false],
  ['a colour index past the end', new Triangle(0, 1, 2).SetVertexColors(2, 0, 0), [], false],
  ['a line through a vertex past the end', null, [[0, 7]], false],
])('%s', (_name, triangle, lines, holds) => {
  expect(modelIndicesHold(modelOf(triangle, lines))).toBe(holds);
});

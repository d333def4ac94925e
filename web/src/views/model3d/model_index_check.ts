import type { Mesh, Model } from 'online-3d-viewer';

const within = (index: unknown, count: number) => Number.isInteger(index) && (index as number) >= 0 && (index as number) < count;

function meshIndicesHold(mesh: Mesh): boolean {
  const vertices = mesh.VertexCount();
  for (let i = 0; i < mesh.TriangleCount(); i++) {
    const t = mesh.GetTriangle(i);
    if (![t.v0, t.v1, t.v2].every((v) => within(v, vertices))) return false;
    if (t.HasNormals() && ![t.n0, t.n1, t.n2].every((n) => within(n, mesh.NormalCount()))) return false;
    if (t.HasTextureUVs() && ![t.u0, t.u1, t.u2].every((u) => within(u, mesh.TextureUVCount()))) return false;
    if (t.HasVertexColors() && ![t.c0, t.c1, t.c2].every((c) => within(c, mesh.VertexColorCount()))) return false;
  }
  for (let i = 0; i < mesh.LineCount(); i++) {
    if (!(mesh.GetLine(i).GetVertices() as unknown[]).every((v) => within(v, vertices))) return false;
  }
  return true;
}

// Whether every triangle and line names vertices, normals, UVs and colours its mesh holds.
// Files whose indices run past their arrays import without complaint, and the scene builder
// then throws where nobody hears it.
export function modelIndicesHold(model: Model): boolean {
  for (let i = 0; i < model.MeshCount(); i++) if (!meshIndicesHold(model.GetMesh(i))) return false;
  return true;
}

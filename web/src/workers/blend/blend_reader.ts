import { applyArmature } from './blend_armature';
import { buildMesh, TriangleBudget, type BlendMesh } from './blend_build';
import { BlendFailure } from './blend_failure';
import { BlendFile } from './blend_file';
import { unpackBlend } from './blend_inflate';
import { multiply } from './blend_math';
import { MaterialTable, type BlendImage, type BlendMaterial } from './blend_materials';
import { readMesh } from './blend_mesh';
import { meshObjects, modifierPlan, worldMatrix } from './blend_scene';

export interface BlendResult {
  meshes: BlendMesh[];
  materials: BlendMaterial[];
  images: BlendImage[];
  version: string;
  objects: number;
  triangles: number;
  skipped: number;
  posed: boolean;
  unsupportedModifiers: string[];
}

// The visible meshes of the file's current scene, placed, mirrored and posed, with their
// materials and packed images.
export function readBlend(stored: Uint8Array): BlendResult {
  const file = new BlendFile(unpackBlend(stored));
  const table = new MaterialTable(file);
  const budget = new TriangleBudget();
  const meshes: BlendMesh[] = [];
  const unsupported = new Set<string>();
  let skipped = 0;
  let posed = false;
  let read = 0;
  for (const object of meshObjects(file)) {
    const mesh = object.deref('data');
    const arrays = mesh && readMesh(file, mesh);
    if (!mesh || !arrays) {
      skipped++;
      continue;
    }
    read++;
    const plan = modifierPlan(object);
    plan.unsupported.forEach((name) => unsupported.add(name));
    const world = worldMatrix(object);
    if (plan.armature && applyArmature(file, mesh, arrays, world, plan.armature)) posed = true;
    const built = buildMesh(
      object.idName(),
      arrays,
      plan.mirrors.map((mirror) => multiply(world, mirror)),
      table.slots(object, mesh),
      budget,
    );
    if (built) meshes.push(built);
  }
  if (meshes.length === 0) throw new BlendFailure(skipped > 0 ? 'blendUnsupported' : 'blendEmpty');
  return {
    meshes,
    materials: table.materials,
    images: table.images,
    version: file.versionText,
    objects: read,
    triangles: budget.total,
    skipped,
    posed,
    unsupportedModifiers: [...unsupported],
  };
}

export function blendBuffers(result: BlendResult): Transferable[] {
  const buffers = new Set<ArrayBufferLike>();
  for (const mesh of result.meshes) for (const array of [mesh.position, mesh.normal, mesh.uv, mesh.index]) if (array) buffers.add(array.buffer);
  for (const image of result.images) buffers.add(image.bytes.buffer);
  return [...buffers] as Transferable[];
}

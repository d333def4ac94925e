import type { BlendBlock, BlendFile, BlendRecord } from './blend_file';
import { invert, multiplyAll, type Mat4 } from './blend_math';
import type { MeshArrays } from './blend_mesh';
import { worldMatrix } from './blend_scene';

const REST_POSITION = 1;
const MAX_BONE_LEVELS = 256;
const DEFORM_VERT_LAYER = 2;

const matrixOf = (record: BlendRecord, name: string): Mat4 => Float64Array.from(record.numbers(name));

// Bone rest matrices by name, through the bone tree (at most 256 levels).
function restMatrices(armature: BlendRecord): Map<string, Mat4> {
  const rest = new Map<string, Mat4>();
  const visit = (bones: BlendRecord[], level: number) => {
    if (level >= MAX_BONE_LEVELS) return;
    for (const bone of bones) {
      rest.set(bone.string('name'), matrixOf(bone, 'arm_mat'));
      if (bone.has('childbase')) visit(bone.list('childbase'), level + 1);
    }
  };
  visit(armature.list('bonebase'), 0);
  return rest;
}

// pose × inverse rest per posed bone.
function skinMatrices(pose: BlendRecord, rest: Map<string, Mat4>): Map<string, Mat4> {
  const skins = new Map<string, Mat4>();
  for (const channel of pose.list('chanbase')) {
    const name = channel.string('name');
    const restMatrix = rest.get(name);
    const poseMatrix = matrixOf(channel, 'pose_mat');
    if (!restMatrix || poseMatrix.every((value) => value === 0)) continue;
    const inverse = invert(restMatrix);
    if (inverse) skins.set(name, multiplyAll(poseMatrix, inverse));
  }
  return skins;
}

function deformVerts(file: BlendFile, mesh: BlendRecord): BlendBlock | null {
  if (mesh.has('vdata')) {
    const data = mesh.inner('vdata');
    const layers = data.target('layers');
    if (layers) {
      const layer = file.recordsOf(layers, 'CustomDataLayer').find((entry) => entry.number('type') === DEFORM_VERT_LAYER);
      if (layer?.target('data')) return layer.target('data');
    }
  }
  return mesh.has('dvert') ? mesh.target('dvert') : null;
}

// Moves the mesh's vertices into the armature's saved pose; answers whether any moved.
export function applyArmature(file: BlendFile, mesh: BlendRecord, arrays: MeshArrays, meshWorld: Mat4, armatureObject: BlendRecord): boolean {
  const armature = armatureObject.deref('data');
  const pose = armatureObject.has('pose') ? armatureObject.deref('pose') : null;
  if (!armature || !pose || armature.numberOr('flag', 0) & REST_POSITION) return false;
  const skins = skinMatrices(pose, restMatrices(armature));
  const groupNames = mesh.has('vertex_group_names') ? mesh.list('vertex_group_names').map((group) => group.string('name')) : [];
  const meshInverse = invert(meshWorld);
  const armatureWorld = worldMatrix(armatureObject);
  const armatureInverse = invert(armatureWorld);
  const weightsBlock = deformVerts(file, mesh);
  if (!meshInverse || !armatureInverse || !weightsBlock || skins.size === 0) return false;
  const groupMatrices = groupNames.map((name) => {
    const skin = skins.get(name);
    return skin ? multiplyAll(meshInverse, armatureWorld, skin, armatureInverse, meshWorld) : null;
  });
  const verts = arrays.positions.length / 3;
  const records = file.recordsOf(weightsBlock, 'MDeformVert');
  if (records.length < verts) return false;
  let moved = false;
  const p = arrays.positions;
  for (let v = 0; v < verts; v++) {
    const entry = records[v]!;
    const total = entry.number('totweight');
    const weights = total > 0 ? entry.target('dw') : null;
    if (!weights || total * 8 > weights.length) continue;
    const [x, y, z] = [p[v * 3]!, p[v * 3 + 1]!, p[v * 3 + 2]!];
    let [sx, sy, sz, sum] = [0, 0, 0, 0];
    for (let w = 0; w < total; w++) {
      const group = file.view.getInt32(weights.start + w * 8, file.little);
      const weight = file.view.getFloat32(weights.start + w * 8 + 4, file.little);
      const m = groupMatrices[group];
      if (!m || !(weight > 0)) continue;
      sx += weight * (m[0]! * x + m[4]! * y + m[8]! * z + m[12]!);
      sy += weight * (m[1]! * x + m[5]! * y + m[9]! * z + m[13]!);
      sz += weight * (m[2]! * x + m[6]! * y + m[10]! * z + m[14]!);
      sum += weight;
    }
    if (sum === 0) continue;
    p[v * 3] = sx / sum;
    p[v * 3 + 1] = sy / sum;
    p[v * 3 + 2] = sz / sum;
    moved = true;
  }
  return moved;
}

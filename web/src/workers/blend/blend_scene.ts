import type { BlendFile, BlendRecord } from './blend_file';
import { axisAngleRotation, eulerRotation, identity, multiplyAll, quaternionRotation, scaling, translation, type Mat4 } from './blend_math';

const MESH_OBJECT = 1;
const BASE_HIDDEN = 256;
const HIDDEN_IN_VIEWPORT = 1;
const MAX_PARENTS = 32;

const recordKey = (record: BlendRecord) => `${record.block.index}:${record.at}`;

// The objects of the current scene's first view layer that are not hidden; null when the
// file has no scene or view layer (every object then counts as visible).
function visibleObjects(file: BlendFile): Set<string> | null {
  const glob = file.blocks.find((block) => block.code === 'GLOB');
  const globRecord = glob && file.recordOf(glob);
  const fromGlobal = globRecord?.has('curscene') ? globRecord.deref('curscene') : null;
  const firstScene = file.blocks.find((block) => block.code === 'SC');
  const scene = fromGlobal ?? (firstScene ? file.recordOf(firstScene) : null);
  if (!scene || !scene.has('view_layers')) return null;
  const layer = scene.list('view_layers')[0];
  if (!layer) return null;
  const visible = new Set<string>();
  for (const base of layer.list('object_bases')) {
    if (base.numberOr('flag', 0) & BASE_HIDDEN) continue;
    const object = base.deref('object');
    if (object) visible.add(recordKey(object));
  }
  return visible;
}

// The mesh objects to show, in file order.
export function meshObjects(file: BlendFile): BlendRecord[] {
  const visible = visibleObjects(file);
  const objects: BlendRecord[] = [];
  for (const block of file.blocks) {
    if (block.code !== 'OB') continue;
    const object = file.recordOf(block, 'Object');
    if (!object || object.number('type') !== MESH_OBJECT) continue;
    if (visible && !visible.has(recordKey(object))) continue;
    if (object.numberOr('restrictflag', 0) & HIDDEN_IN_VIEWPORT) continue;
    objects.push(object);
  }
  return objects;
}

function matrixField(record: BlendRecord, name: string): Mat4 {
  return Float64Array.from(record.numbers(name));
}

export function localMatrix(object: BlendRecord): Mat4 {
  const [x, y, z] = object.numbers('loc');
  const [sx, sy, sz] = object.numbers(object.has('scale') ? 'scale' : 'size');
  const mode = object.numberOr('rotmode', 1);
  const rotation =
    mode === 0 ? quaternionRotation(object.numbers('quat')) : mode === -1 ? axisAngleRotation(object.numbers('rotAxis'), object.number('rotAngle')) : eulerRotation(object.numbers('rot'), mode);
  return multiplyAll(translation(x!, y!, z!), rotation, scaling(sx!, sy!, sz!));
}

// parent world × parent inverse × local, climbing at most 32 parents (a parent loop ends there).
export function worldMatrix(object: BlendRecord): Mat4 {
  let world = localMatrix(object);
  let child = object;
  for (let depth = 0; depth < MAX_PARENTS; depth++) {
    const parent = child.has('parent') ? child.deref('parent') : null;
    if (!parent) break;
    world = multiplyAll(localMatrix(parent), matrixField(child, 'parentinv'), world);
    child = parent;
  }
  return world;
}

export const MODIFIER_ENABLED = 1;
const MIRROR_AXES = [8, 16, 32];
const SILENTLY_IGNORED = new Set(['Triangulate', 'WeightedNormal', 'UVProject', 'UVWarp', 'DataTransfer', 'NormalEdit']);

export interface ModifierPlan {
  mirrors: Mat4[];
  armature: BlendRecord | null;
  unsupported: string[];
}

// What the object's enabled modifiers ask for: mirror copies, an armature, and the names of
// those this reader does not apply.
export function modifierPlan(object: BlendRecord): ModifierPlan {
  const plan: ModifierPlan = { mirrors: [identity()], armature: null, unsupported: [] };
  if (!object.has('modifiers')) return plan;
  for (const modifier of object.list('modifiers')) {
    const header = modifier.has('modifier') ? modifier.inner('modifier') : modifier;
    if (!(header.numberOr('mode', 0) & MODIFIER_ENABLED)) continue;
    const kind = modifier.struct.name.replace(/ModifierData$/, '');
    if (kind === 'Mirror') {
      const flag = modifier.numberOr('flag', 0);
      MIRROR_AXES.forEach((bit, axis) => {
        if (!(flag & bit)) return;
        const flip = scaling(axis === 0 ? -1 : 1, axis === 1 ? -1 : 1, axis === 2 ? -1 : 1);
        plan.mirrors = plan.mirrors.flatMap((matrix) => [matrix, multiplyAll(matrix, flip)]);
      });
    } else if (kind === 'Armature') {
      plan.armature = modifier.has('object') ? modifier.deref('object') : null;
    } else if (!SILENTLY_IGNORED.has(kind)) {
      plan.unsupported.push(kind);
    }
  }
  return plan;
}

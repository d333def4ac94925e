import { BlendWriter, type BlendWriterOptions, type Values } from './blend_files.ts';

// Blender's structure names and fields, cut down to what the reader looks at.
const SCHEMA: [string, string[]][] = [
  ['ID', ['void *next', 'void *prev', 'char name[66]']],
  ['ListBase', ['void *first', 'void *last']],
  ['CustomDataLayer', ['int type', 'int offset', 'int flag', 'char name[64]', 'void *data']],
  ['CustomData', ['CustomDataLayer *layers', 'int totlayer']],
  ['MVert', ['float co[3]', 'char flag', 'char bweight', 'short pad']],
  ['MPoly', ['int loopstart', 'int totloop', 'short mat_nr', 'char flag', 'char pad']],
  ['MLoop', ['uint v', 'uint e']],
  ['MDeformWeight', ['int def_nr', 'float weight']],
  ['MDeformVert', ['MDeformWeight *dw', 'int totweight', 'int flag']],
  ['bDeformGroup', ['bDeformGroup *next', 'bDeformGroup *prev', 'char name[64]']],
  ['Attribute', ['char *name', 'short data_type', 'char domain', 'char storage_type', 'void *data']],
  ['AttributeArray', ['void *data', 'int64_t size']],
  ['AttributeStorage', ['Attribute *dna_attributes', 'int dna_attributes_num']],
  ['ModifierData', ['ModifierData *next', 'ModifierData *prev', 'int type', 'int mode', 'char name[64]']],
  ['MirrorModifierData', ['ModifierData modifier', 'short axis', 'short flag']],
  ['SubsurfModifierData', ['ModifierData modifier', 'short levels', 'short pad']],
  ['TriangulateModifierData', ['ModifierData modifier', 'int flag']],
  ['ArmatureModifierData', ['ModifierData modifier', 'Object *object']],
  ['Bone', ['Bone *next', 'Bone *prev', 'Bone *parent', 'ListBase childbase', 'char name[64]', 'float arm_mat[4][4]']],
  ['bArmature', ['ID id', 'ListBase bonebase', 'int flag']],
  ['bPoseChannel', ['bPoseChannel *next', 'bPoseChannel *prev', 'char name[64]', 'float pose_mat[4][4]']],
  ['bPose', ['ListBase chanbase']],
  [
    'Object',
    [
      'ID id', 'short type', 'short rotmode', 'void *data', 'Object *parent', 'float parentinv[4][4]', 'float loc[3]', 'float scale[3]',
      'float rot[3]', 'float quat[4]', 'float rotAxis[3]', 'float rotAngle', 'char restrictflag', 'char pad[3]', 'ListBase modifiers',
      'Material **mat', 'char *matbits', 'int totcol', 'bPose *pose',
    ],
  ],
  ['bNodeSocketValueRGBA', ['float value[4]']],
  ['bNodeSocket', ['bNodeSocket *next', 'bNodeSocket *prev', 'char identifier[64]', 'char name[64]', 'void *default_value']],
  ['bNode', ['bNode *next', 'bNode *prev', 'char idname[64]', 'ID *id', 'ListBase inputs']],
  ['bNodeLink', ['bNodeLink *next', 'bNodeLink *prev', 'bNode *fromnode', 'bNode *tonode', 'bNodeSocket *fromsock', 'bNodeSocket *tosock']],
  ['bNodeTree', ['ID id', 'ListBase nodes', 'ListBase links']],
  ['Material', ['ID id', 'float r', 'float g', 'float b', 'bNodeTree *nodetree']],
  ['PackedFile', ['int size', 'int seek', 'void *data']],
  ['ImagePackedFile', ['ImagePackedFile *next', 'ImagePackedFile *prev', 'PackedFile *packedfile']],
  ['Image', ['ID id', 'PackedFile *packedfile', 'ListBase packedfiles']],
  ['Light', ['ID id', 'float energy']],
  ['Base', ['Base *next', 'Base *prev', 'Object *object', 'short flag', 'short pad']],
  ['ViewLayer', ['ViewLayer *next', 'ViewLayer *prev', 'char name[64]', 'ListBase object_bases']],
  ['Scene', ['ID id', 'ListBase view_layers']],
  ['FileGlobal', ['Scene *curscene']],
];

const MESH_FIELDS = {
  legacy: ['int totvert', 'int totpoly', 'int totloop', 'MVert *mvert', 'MPoly *mpoly', 'MLoop *mloop', 'MDeformVert *dvert'],
  attributes: ['AttributeStorage attribute_storage', 'int verts_num', 'int faces_num', 'int corners_num', 'int *face_offset_indices', 'char *active_uv_map_attribute'],
};

function meshStruct(layout: MeshLayout): [string, string[]] {
  const common = ['ID id', 'CustomData vdata', 'CustomData edata', 'CustomData pdata', 'CustomData ldata', 'Material **mat', 'short totcol', 'short pad', 'ListBase vertex_group_names'];
  return ['Mesh', [...common, ...MESH_FIELDS[layout]]];
}

// 'attributes' writes positions, corners and face offsets the newer way (Blender 4), which
// Blender 3.4 cannot write.
export type MeshLayout = 'legacy' | 'attributes';

export interface BlendSceneOptions extends BlendWriterOptions {
  layout?: MeshLayout;
}

export const IDENTITY = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];

export interface MeshSpec {
  positions: number[][];
  faces: number[][];
  faceMaterials?: number[];
  smooth?: boolean;
  // Two numbers per corner, in face order.
  uv?: number[];
  materials?: bigint[];
  groups?: { names: string[]; weights: [number, number][][] };
}

export interface ModifierSpec {
  struct: string;
  enabled?: boolean;
  values?: Values;
}

export interface ObjectSpec {
  name: string;
  type?: number;
  mesh?: MeshSpec;
  data?: bigint;
  loc?: number[];
  scale?: number[];
  rot?: number[];
  rotmode?: number;
  quat?: number[];
  rotAxis?: number[];
  rotAngle?: number;
  parent?: bigint;
  parentinv?: number[];
  restrictflag?: number;
  modifiers?: ModifierSpec[];
  pose?: bigint;
  // Base flag 256: hidden in the view layer.
  hidden?: boolean;
  // Left out of the view layer altogether.
  unlisted?: boolean;
  address?: bigint;
}

const idOf = (prefix: string, name: string) => ({ name: `${prefix}${name}` });

// Builds a scene the way Blender lays it out: ID blocks, their data blocks right after them,
// linked lists of separate blocks, a scene with one view layer and a GLOB block.
export class BlendScene {
  readonly writer: BlendWriter;
  private readonly bases: { object: bigint; hidden: boolean }[] = [];

  readonly layout: MeshLayout;

  constructor(options: BlendSceneOptions = {}) {
    this.writer = new BlendWriter(options);
    this.layout = options.layout ?? 'legacy';
    const meshAt = SCHEMA.findIndex(([name]) => name === 'AttributeStorage') + 1;
    const schema = [...SCHEMA.slice(0, meshAt), meshStruct(this.layout), ...SCHEMA.slice(meshAt)];
    for (const [name, fields] of schema) this.writer.define(name, fields);
  }

  // Separate blocks joined through next/prev; answers the list head.
  list(struct: string, items: Values[]): Values {
    const w = this.writer;
    const addresses = items.map(() => w.address());
    items.forEach((item, i) => {
      const link = { next: addresses[i + 1] ?? 0n, prev: addresses[i - 1] ?? 0n };
      w.add('DATA', struct, { ...item, ...link }, addresses[i]);
    });
    return { first: addresses[0] ?? 0n, last: addresses[addresses.length - 1] ?? 0n };
  }

  object(spec: ObjectSpec): bigint {
    const w = this.writer;
    const address = spec.address ?? w.address();
    const data = spec.data ?? (spec.mesh ? this.mesh(spec.name, spec.mesh) : 0n);
    const modifiers = spec.modifiers ?? [];
    const modifierAddresses = modifiers.map(() => w.address());
    w.add(
      'OB',
      'Object',
      {
        id: idOf('OB', spec.name),
        type: spec.type ?? 1,
        data,
        parent: spec.parent ?? 0n,
        parentinv: spec.parentinv ?? IDENTITY,
        loc: spec.loc ?? [0, 0, 0],
        scale: spec.scale ?? [1, 1, 1],
        rot: spec.rot ?? [0, 0, 0],
        quat: spec.quat ?? [1, 0, 0, 0],
        rotAxis: spec.rotAxis ?? [0, 1, 0],
        rotAngle: spec.rotAngle ?? 0,
        rotmode: spec.rotmode ?? 1,
        restrictflag: spec.restrictflag ?? 0,
        pose: spec.pose ?? 0n,
        modifiers: { first: modifierAddresses[0] ?? 0n, last: modifierAddresses[modifierAddresses.length - 1] ?? 0n },
      },
      address,
    );
    // Each modifier is a block of its own structure, its list links in the leading header.
    modifiers.forEach((modifier, i) => {
      const header = { next: modifierAddresses[i + 1] ?? 0n, prev: modifierAddresses[i - 1] ?? 0n, mode: modifier.enabled === false ? 0 : 3, name: modifier.struct };
      w.add('DATA', modifier.struct, { ...modifier.values, modifier: header }, modifierAddresses[i]);
    });
    if (!spec.unlisted) this.bases.push({ object: address, hidden: spec.hidden === true });
    return address;
  }

  mesh(name: string, spec: MeshSpec): bigint {
    const w = this.writer;
    const corners = spec.faces.flat();
    const starts: number[] = [];
    let at = 0;
    for (const face of spec.faces) {
      starts.push(at);
      at += face.length;
    }
    const counts = { totvert: spec.positions.length, totpoly: spec.faces.length, totloop: corners.length };
    const base: Values = { id: idOf('ME', name), totcol: spec.materials?.length ?? 0 };
    const address = w.address();
    let values: Values;
    if (this.layout === 'attributes') {
      const attributes: Values[] = [];
      const attribute = (attributeName: string, domain: number, dataType: number, array: bigint) =>
        attributes.push({ name: w.text(attributeName), domain, data_type: dataType, storage_type: 0, data: w.add('DATA', 'AttributeArray', { data: array, size: 0 }) });
      attribute('position', 0, 7, w.floats(spec.positions.flat()));
      attribute('.corner_vert', 3, 1, w.ints(corners));
      if (spec.faceMaterials) attribute('material_index', 2, 1, w.ints(spec.faceMaterials));
      if (spec.uv) attribute('UVMap', 3, 6, w.floats(spec.uv));
      if (spec.smooth === false) attribute('sharp_face', 2, 3, w.raw(new Uint8Array(spec.faces.length).fill(1)));
      values = {
        ...base,
        verts_num: counts.totvert,
        faces_num: counts.totpoly,
        corners_num: counts.totloop,
        face_offset_indices: w.ints([...starts, corners.length]),
        attribute_storage: { dna_attributes: w.add('DATA', 'Attribute', attributes), dna_attributes_num: attributes.length },
      };
    } else {
      const loopLayers: Values[] = spec.uv ? [{ type: 16, name: 'UVMap', data: w.floats(spec.uv) }] : [];
      values = {
        ...base,
        ...counts,
        mvert: w.add('DATA', 'MVert', spec.positions.map((co) => ({ co }))),
        mpoly: w.add('DATA', 'MPoly', spec.faces.map((face, f) => ({ loopstart: starts[f]!, totloop: face.length, mat_nr: spec.faceMaterials?.[f] ?? 0, flag: spec.smooth === false ? 0 : 1 }))),
        mloop: w.add('DATA', 'MLoop', corners.map((v) => ({ v }))),
        ldata: loopLayers.length ? { layers: w.add('DATA', 'CustomDataLayer', loopLayers), totlayer: loopLayers.length } : {},
      };
    }
    if (spec.materials?.length) values.mat = w.pointers(spec.materials);
    if (spec.groups) {
      values.vertex_group_names = this.list('bDeformGroup', spec.groups.names.map((groupName) => ({ name: groupName })));
      const weights = w.add(
        'DATA',
        'MDeformVert',
        spec.groups.weights.map((pairs) => ({
          totweight: pairs.length,
          dw: pairs.length ? w.add('DATA', 'MDeformWeight', pairs.map(([group, weight]) => ({ def_nr: group, weight }))) : 0n,
        })),
      );
      // Newer files keep the weights as a vertex layer.
      if (this.layout === 'legacy') values.dvert = weights;
      else values.vdata = { layers: w.add('DATA', 'CustomDataLayer', { type: 2, name: '', data: weights }), totlayer: 1 };
    }
    w.add('ME', 'Mesh', values, address);
    return address;
  }

  // A material, with a principled shader when a colour or image is given through nodes.
  material(name: string, color: number[], nodes?: { base?: number[]; image?: bigint; link?: boolean }): bigint {
    const w = this.writer;
    let nodetree = 0n;
    if (nodes) {
      const socket = w.address();
      const shader = w.address();
      const texture = w.address();
      const value = w.add('DATA', 'bNodeSocketValueRGBA', { value: [...(nodes.base ?? color), 1] });
      w.add('DATA', 'bNodeSocket', { identifier: 'Base Color', name: 'Base Color', default_value: value }, socket);
      const nodeList = [{ idname: 'ShaderNodeBsdfPrincipled', inputs: { first: socket, last: socket } }];
      const addresses = [shader];
      if (nodes.image !== undefined) {
        nodeList.push({ idname: 'ShaderNodeTexImage', id: nodes.image } as never);
        addresses.push(texture);
      }
      nodeList.forEach((node, i) => w.add('DATA', 'bNode', { ...node, next: addresses[i + 1] ?? 0n, prev: addresses[i - 1] ?? 0n }, addresses[i]));
      const links = nodes.link ? this.list('bNodeLink', [{ fromnode: texture, tonode: shader, tosock: socket }]) : {};
      nodetree = w.add('DATA', 'bNodeTree', { id: idOf('NT', 'Shader Nodetree'), nodes: { first: shader, last: addresses[addresses.length - 1]! }, links });
    }
    return w.add('MA', 'Material', { id: idOf('MA', name), r: color[0]!, g: color[1]!, b: color[2]!, nodetree });
  }

  // An image, packed when bytes are given.
  image(name: string, bytes: Uint8Array | null): bigint {
    const w = this.writer;
    const packedfile = bytes ? w.add('DATA', 'PackedFile', { size: bytes.length, data: w.raw(bytes) }) : 0n;
    return w.add('IM', 'Image', { id: idOf('IM', name), packedfile });
  }

  // An armature object whose bones (all at the origin at rest) are posed by the given matrices.
  armature(name: string, bones: { name: string; rest?: number[]; pose: number[] }[], restPosition = false): bigint {
    const w = this.writer;
    const data = w.address();
    const bonebase = this.list('Bone', bones.map((bone) => ({ name: bone.name, arm_mat: bone.rest ?? IDENTITY })));
    w.add('AR', 'bArmature', { id: idOf('AR', name), bonebase, flag: restPosition ? 1 : 0 }, data);
    const pose = w.add('DATA', 'bPose', { chanbase: this.list('bPoseChannel', bones.map((bone) => ({ name: bone.name, pose_mat: bone.pose }))) });
    return this.object({ name, type: 25, data, pose });
  }

  bytes(options: { scene?: boolean; dna?: boolean; end?: boolean } = {}): Uint8Array {
    const w = this.writer;
    if (options.scene !== false) {
      const object_bases = this.list('Base', this.bases.map((base) => ({ object: base.object, flag: base.hidden ? 256 : 0 })));
      const layers = this.list('ViewLayer', [{ name: 'ViewLayer', object_bases }]);
      const scene = w.add('SC', 'Scene', { id: idOf('SC', 'Scene'), view_layers: layers });
      w.add('GLOB', 'FileGlobal', { curscene: scene });
    }
    return w.bytes(options);
  }
}

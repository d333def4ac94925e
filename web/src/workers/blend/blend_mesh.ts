import { readColumn, stringAt, type BlendBlock, type BlendFile, type BlendRecord } from './blend_file';

export interface MeshArrays {
  positions: Float32Array;
  // faces + 1 offsets into `corners`.
  faceStart: Int32Array;
  corners: Int32Array;
  faceMaterial: Int32Array;
  faceSharp: Uint8Array;
  // Two per corner, or null.
  uv: Float32Array | null;
}

type Domain = 0 | 1 | 2 | 3;
const CUSTOM_DATA: Record<Domain, string> = { 0: 'vdata', 1: 'edata', 2: 'pdata', 3: 'ldata' };
const FLOAT2_LAYER = 49;
const LEGACY_UV_LAYER = 16;

interface Layer {
  name: string;
  type: number;
  data: BlendBlock | null;
}

const count = (mesh: BlendRecord, names: string[]) => {
  for (const name of names) if (mesh.has(name)) return mesh.number(name);
  return 0;
};

// Named arrays of the mesh: its attribute storage first, else the custom-data layers.
class MeshAttributes {
  constructor(
    private readonly file: BlendFile,
    private readonly mesh: BlendRecord,
  ) {}

  private stored(domain: Domain): Layer[] {
    if (!this.mesh.has('attribute_storage')) return [];
    const storage = this.mesh.inner('attribute_storage');
    const block = storage.has('dna_attributes') ? storage.target('dna_attributes') : null;
    if (!block) return [];
    return this.file
      .recordsOf(block, 'Attribute')
      .filter((entry) => entry.numberOr('storage_type', 0) === 0 && entry.number('domain') === domain)
      .map((entry) => {
        const array = entry.deref('data');
        const data = array && array.struct.name === 'AttributeArray' ? array.target('data') : entry.target('data');
        return { name: stringAt(this.file, entry.target('name')), type: entry.numberOr('data_type', -1), data };
      });
  }

  private layers(domain: Domain): Layer[] {
    const name = CUSTOM_DATA[domain];
    if (!this.mesh.has(name)) return [];
    const data = this.mesh.inner(name);
    const block = data.target('layers');
    if (!block) return [];
    return this.file
      .recordsOf(block, 'CustomDataLayer')
      .slice(0, data.numberOr('totlayer', block.count))
      .map((layer) => ({ name: layer.string('name'), type: layer.number('type'), data: layer.target('data') }));
  }

  find(name: string, domain: Domain): BlendBlock | null {
    return (this.stored(domain).find((layer) => layer.name === name) ?? this.layers(domain).find((layer) => layer.name === name))?.data ?? null;
  }

  uvMaps(): Layer[] {
    const isMap = (layer: Layer) => !layer.name.startsWith('.');
    return [...this.stored(3).filter((layer) => layer.type === 6 && isMap(layer)), ...this.layers(3).filter((layer) => layer.type === FLOAT2_LAYER && isMap(layer))];
  }

  legacyUv(): BlendBlock | null {
    return this.layers(3).find((layer) => layer.type === LEGACY_UV_LAYER)?.data ?? null;
  }
}

// The mesh's vertices, faces, corners and first UV map; null when any part cannot be read.
export function readMesh(file: BlendFile, mesh: BlendRecord): MeshArrays | null {
  const verts = count(mesh, ['verts_num', 'totvert']);
  const faces = count(mesh, ['faces_num', 'totpoly']);
  const cornerCount = count(mesh, ['corners_num', 'totloop']);
  if (verts <= 0 || faces <= 0 || cornerCount <= 0) return null;
  const attributes = new MeshAttributes(file, mesh);

  const positions = readPositions(file, mesh, attributes, verts);
  const faceArrays = readFaces(file, mesh, attributes, faces, cornerCount);
  const corners = readCorners(file, mesh, attributes, cornerCount);
  if (!positions || !faceArrays || !corners) return null;
  for (let f = 0; f < faces; f++) {
    if (faceArrays.faceStart[f]! < 0 || faceArrays.faceStart[f + 1]! > cornerCount || faceArrays.faceStart[f + 1]! < faceArrays.faceStart[f]!) return null;
  }
  for (let c = 0; c < cornerCount; c++) if (corners[c]! < 0 || corners[c]! >= verts) return null;
  return { positions, corners, ...faceArrays, uv: readUv(file, mesh, attributes, cornerCount) };
}

function readPositions(file: BlendFile, mesh: BlendRecord, attributes: MeshAttributes, verts: number): Float32Array | null {
  const stored = attributes.find('position', 0);
  if (stored) return file.floats(stored, verts * 3);
  const legacy = mesh.has('mvert') ? mesh.target('mvert') : null;
  if (!legacy) return null;
  const column = readColumn(file, legacy, file.structOf(legacy) ?? file.struct('MVert'), 'co', verts);
  return column && Float32Array.from(column);
}

// Arrays are sized only after the offsets were read, so a count is never trusted beyond its block.
function readFaces(file: BlendFile, mesh: BlendRecord, attributes: MeshAttributes, faces: number, corners: number) {
  let faceStart: Int32Array | null = null;
  let legacyMaterial: Float64Array | null = null;
  let legacyFlag: Float64Array | null = null;
  const offsets = ['face_offset_indices', 'poly_offset_indices'].find((name) => mesh.has(name) && mesh.target(name));
  if (offsets) {
    faceStart = file.ints(mesh.target(offsets)!, faces + 1);
  } else if (mesh.has('mpoly') && mesh.target('mpoly')) {
    const block = mesh.target('mpoly')!;
    const struct = file.structOf(block) ?? file.struct('MPoly');
    const start = readColumn(file, block, struct, 'loopstart', faces);
    const total = readColumn(file, block, struct, 'totloop', faces);
    if (!start || !total) return null;
    // Each face must end where the next begins.
    for (let f = 0; f < faces - 1; f++) if (start[f]! + total[f]! !== start[f + 1]!) return null;
    faceStart = new Int32Array(faces + 1);
    faceStart.set(start);
    faceStart[faces] = start[faces - 1]! + total[faces - 1]!;
    legacyMaterial = readColumn(file, block, struct, 'mat_nr', faces);
    legacyFlag = readColumn(file, block, struct, 'flag', faces);
  }
  if (!faceStart || faceStart[faces]! > corners) return null;
  const faceMaterial = new Int32Array(faces);
  const faceSharp = new Uint8Array(faces);
  for (let f = 0; f < faces; f++) {
    faceMaterial[f] = legacyMaterial ? legacyMaterial[f]! : 0;
    // Legacy faces are smooth by a flag; newer ones are smooth unless marked sharp.
    faceSharp[f] = legacyFlag && !(legacyFlag[f]! & 1) ? 1 : 0;
  }
  const material = attributes.find('material_index', 2);
  const materials = material && file.ints(material, faces);
  if (materials) faceMaterial.set(materials);
  const sharp = attributes.find('sharp_face', 2);
  if (sharp && sharp.length >= faces) faceSharp.set(file.bytes.subarray(sharp.start, sharp.start + faces));
  return { faceStart, faceMaterial, faceSharp };
}

function readCorners(file: BlendFile, mesh: BlendRecord, attributes: MeshAttributes, corners: number): Int32Array | null {
  const stored = attributes.find('.corner_vert', 3);
  if (stored) return file.ints(stored, corners);
  const legacy = mesh.has('mloop') ? mesh.target('mloop') : null;
  if (!legacy) return null;
  const column = readColumn(file, legacy, file.structOf(legacy) ?? file.struct('MLoop'), 'v', corners);
  return column && Int32Array.from(column);
}

function readUv(file: BlendFile, mesh: BlendRecord, attributes: MeshAttributes, corners: number): Float32Array | null {
  const maps = attributes.uvMaps();
  if (maps.length > 0) {
    const wanted = ['active_uv_map_attribute', 'default_uv_map_attribute'].map((name) => (mesh.has(name) ? stringAt(file, mesh.target(name)) : ''));
    const chosen = wanted.map((name) => maps.find((map) => name !== '' && map.name === name)).find(Boolean) ?? maps[0]!;
    return chosen.data ? file.floats(chosen.data, corners * 2) : null;
  }
  const legacy = attributes.legacyUv();
  if (!legacy || legacy.length < corners * 8) return null;
  const stride = Math.floor(legacy.length / corners);
  const uv = new Float32Array(corners * 2);
  for (let c = 0; c < corners; c++) {
    uv[c * 2] = file.view.getFloat32(legacy.start + c * stride, file.little);
    uv[c * 2 + 1] = file.view.getFloat32(legacy.start + c * stride + 4, file.little);
  }
  return uv;
}

import { writeGlb } from './glb_writer';

export type Rgb = [number, number, number];

// What the STEP importer answers, as far as the conversion uses it.
export interface ImportedMesh {
  name?: string;
  attributes: { position: { array: ArrayLike<number> }; normal?: { array: ArrayLike<number> } };
  index?: { array: ArrayLike<number> };
  color?: Rgb;
  brep_faces?: Array<{ first: number; last: number; color?: Rgb | null }>;
}

export class StepFailure extends Error {
  constructor(readonly key: 'stepInvalidFile' | 'stepTooLarge' | 'stepEmpty') {
    super(key);
    this.name = 'StepFailure';
  }
}

const DEFAULT_COLOUR: Rgb = [200 / 255, 200 / 255, 200 / 255];
const ARRAY_BUFFER = 34962;
const ELEMENT_ARRAY_BUFFER = 34963;
const FLOAT = 5126;
const UNSIGNED_INT = 5125;

const linear = (c: number) => (c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);

interface GltfParts {
  views: Uint8Array[];
  bufferViews: object[];
  accessors: object[];
  materials: object[];
  materialByColour: Map<string, number>;
  byteLength: number;
}

function addView(gltf: GltfParts, array: Float32Array | Uint32Array, target: number): number {
  const bytes = new Uint8Array(array.buffer, array.byteOffset, array.byteLength);
  gltf.bufferViews.push({ buffer: 0, byteOffset: gltf.byteLength, byteLength: bytes.length, target });
  gltf.views.push(bytes);
  gltf.byteLength += bytes.length;
  return gltf.bufferViews.length - 1;
}

function addAccessor(gltf: GltfParts, accessor: object): number {
  gltf.accessors.push(accessor);
  return gltf.accessors.length - 1;
}

function materialOf(gltf: GltfParts, colour: Rgb): number {
  const key = colour.map((c) => c.toFixed(4)).join(',');
  let material = gltf.materialByColour.get(key);
  if (material === undefined) {
    material = gltf.materials.length;
    gltf.materials.push({
      pbrMetallicRoughness: { baseColorFactor: [...colour.map(linear), 1], metallicFactor: 0, roughnessFactor: 1 },
    });
    gltf.materialByColour.set(key, material);
  }
  return material;
}

function boundsOf(positions: Float32Array): { min: number[]; max: number[] } {
  const min = [Infinity, Infinity, Infinity];
  const max = [-Infinity, -Infinity, -Infinity];
  for (let i = 0; i < positions.length; i += 3) {
    for (let axis = 0; axis < 3; axis++) {
      const value = positions[i + axis]!;
      if (value < min[axis]!) min[axis] = value;
      if (value > max[axis]!) max[axis] = value;
    }
  }
  return { min, max };
}

// The colour of each triangle, as a number into `palette`: the mesh's colour, then the
// colours of its B-rep faces.
function triangleColours(mesh: ImportedMesh, triangles: number): { palette: Rgb[]; colours: Int32Array } {
  const palette = [mesh.color ?? DEFAULT_COLOUR];
  const colours = new Int32Array(triangles);
  for (const face of mesh.brep_faces ?? []) {
    if (!face.color) continue;
    palette.push(face.color);
    colours.fill(palette.length - 1, Math.max(0, face.first), Math.min(triangles - 1, face.last) + 1);
  }
  return { palette, colours };
}

// One index buffer per material, in the order the materials first occur among the triangles.
function primitivesOf(gltf: GltfParts, mesh: ImportedMesh, triangles: number, attributes: object): object[] {
  const index = mesh.index!.array;
  const { palette, colours } = triangleColours(mesh, triangles);
  // Materials are registered as triangles first use them, so unused colours add none.
  const paletteMaterial = new Int32Array(palette.length).fill(-1);
  const materials = colours.map((colour) => {
    if (paletteMaterial[colour]! < 0) paletteMaterial[colour] = materialOf(gltf, palette[colour]!);
    return paletteMaterial[colour]!;
  });
  const counts = new Map<number, number>();
  for (const material of materials) counts.set(material, (counts.get(material) ?? 0) + 1);
  const groups = new Map([...counts].map(([material, count]) => [material, { indices: new Uint32Array(count * 3), fill: 0 }]));
  for (let t = 0; t < triangles; t++) {
    const group = groups.get(materials[t]!)!;
    group.indices[group.fill++] = index[t * 3]!;
    group.indices[group.fill++] = index[t * 3 + 1]!;
    group.indices[group.fill++] = index[t * 3 + 2]!;
  }
  return [...groups].map(([material, { indices }]) => {
    const view = addView(gltf, indices, ELEMENT_ARRAY_BUFFER);
    const accessor = addAccessor(gltf, { bufferView: view, componentType: UNSIGNED_INT, count: indices.length, type: 'SCALAR' });
    return { attributes, indices: accessor, material };
  });
}

// Writes the importer's meshes as one GLB; fails with "stepEmpty" when no mesh has a triangle.
export function meshesToGlb(meshes: readonly ImportedMesh[]): Uint8Array<ArrayBuffer> {
  const gltf: GltfParts = { views: [], bufferViews: [], accessors: [], materials: [], materialByColour: new Map(), byteLength: 0 };
  const gltfMeshes: object[] = [];
  const nodes: object[] = [];
  for (const mesh of meshes) {
    const positions = Float32Array.from(mesh.attributes.position.array);
    const triangles = Math.floor((mesh.index?.array.length ?? 0) / 3);
    if (positions.length < 9 || triangles === 0) continue;
    const vertices = Math.floor(positions.length / 3);
    const positionView = addView(gltf, positions, ARRAY_BUFFER);
    const attributes: Record<string, number> = {
      POSITION: addAccessor(gltf, { bufferView: positionView, componentType: FLOAT, count: vertices, type: 'VEC3', ...boundsOf(positions) }),
    };
    const normalArray = mesh.attributes.normal?.array;
    if (normalArray && normalArray.length === positions.length) {
      const normalView = addView(gltf, Float32Array.from(normalArray), ARRAY_BUFFER);
      attributes.NORMAL = addAccessor(gltf, { bufferView: normalView, componentType: FLOAT, count: vertices, type: 'VEC3' });
    }
    const primitives = primitivesOf(gltf, mesh, triangles, attributes);
    gltfMeshes.push(mesh.name ? { name: mesh.name, primitives } : { primitives });
    nodes.push({ mesh: gltfMeshes.length - 1, name: mesh.name ?? '' });
  }
  if (gltfMeshes.length === 0) throw new StepFailure('stepEmpty');
  const json = {
    asset: { version: '2.0', generator: 'Tiru STEP' },
    scene: 0,
    scenes: [{ nodes: nodes.map((_, i) => i) }],
    nodes,
    meshes: gltfMeshes,
    materials: gltf.materials,
    accessors: gltf.accessors,
    bufferViews: gltf.bufferViews,
    buffers: [{ byteLength: gltf.byteLength }],
  };
  return writeGlb(json, gltf.views);
}

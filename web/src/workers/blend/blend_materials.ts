import type { BlendBlock, BlendFile, BlendRecord } from './blend_file';

export interface BlendMaterial {
  name: string;
  color: [number, number, number];
  // An image number, or -1.
  texture: number;
}

export interface BlendImage {
  name: string;
  mime: 'image/png' | 'image/jpeg' | 'image/webp';
  bytes: Uint8Array;
}

const SHADERS = new Set(['ShaderNodeBsdfPrincipled', 'ShaderNodeBsdfDiffuse', 'ShaderNodeEmission']);
const IMAGE_TEXTURE = 'ShaderNodeTexImage';
const COLOR_SOCKETS = ['Base Color', 'Color'];

function imageKind(bytes: Uint8Array): BlendImage['mime'] | null {
  if (bytes[0] === 0x89 && bytes[1] === 0x50) return 'image/png';
  if (bytes[0] === 0xff && bytes[1] === 0xd8) return 'image/jpeg';
  if (bytes[0] === 0x52 && bytes[8] === 0x57) return 'image/webp';
  return null;
}

const nodeKind = (node: BlendRecord) => (node.has('idname') ? node.string('idname') : '');
const socketName = (socket: BlendRecord) => (socket.has('name') ? socket.string('name') : socket.string('identifier'));

// Materials and packed images, shared by address across every object that uses them.
export class MaterialTable {
  readonly materials: BlendMaterial[] = [];
  readonly images: BlendImage[] = [];
  private readonly materialByBlock = new Map<number, number>();
  private readonly imageByBlock = new Map<number, number>();

  constructor(private readonly file: BlendFile) {}

  // The material numbers of the object's slots (-1 for an empty slot).
  slots(object: BlendRecord, mesh: BlendRecord): number[] {
    const total = Math.max(1, mesh.numberOr('totcol', 0));
    const objectSlots = object.numberOr('totcol', 0);
    const matbits = object.has('matbits') ? object.target('matbits') : null;
    const objectArray = object.has('mat') ? object.target('mat') : null;
    const meshArray = mesh.has('mat') ? mesh.target('mat') : null;
    return Array.from({ length: total }, (_, i) => {
      const fromObject = i < objectSlots && matbits !== null && i < matbits.length && this.file.bytes[matbits.start + i] !== 0;
      return this.material(fromObject ? objectArray : meshArray, i);
    });
  }

  private material(array: BlendBlock | null, slot: number): number {
    const size = this.file.pointerSize;
    if (!array || (slot + 1) * size > array.length) return -1;
    const block = this.file.resolve(this.file.pointerAt(array.start + slot * size), array);
    if (!block) return -1;
    const known = this.materialByBlock.get(block.index);
    if (known !== undefined) return known;
    const record = this.file.recordOf(block, 'Material');
    if (!record) return -1;
    const number = this.materials.length;
    this.materials.push(this.describe(record));
    this.materialByBlock.set(block.index, number);
    return number;
  }

  private describe(material: BlendRecord): BlendMaterial {
    const described: BlendMaterial = {
      name: material.idName(),
      color: [material.numberOr('r', 0.8), material.numberOr('g', 0.8), material.numberOr('b', 0.8)],
      texture: -1,
    };
    const tree = material.has('nodetree') ? material.deref('nodetree') : null;
    if (!tree) return described;
    const nodes = tree.list('nodes');
    const links = tree.has('links') ? tree.list('links') : [];
    const shader = nodes.find((node) => SHADERS.has(nodeKind(node)));
    const colorSocket = shader?.list('inputs').find((socket) => COLOR_SOCKETS.includes(socketName(socket)));
    const value = colorSocket?.has('default_value') ? colorSocket.target('default_value') : null;
    if (value && value.length >= 16) {
      const at = value.start;
      described.color = [0, 4, 8].map((offset) => this.file.view.getFloat32(at + offset, this.file.little)) as [number, number, number];
    }
    const linked = colorSocket && links.find((link) => link.target('tosock')?.index === colorSocket.block.index && link.deref('fromnode') !== null);
    const linkedNode = linked ? linked.deref('fromnode') : null;
    const textures = nodes.filter((node) => nodeKind(node) === IMAGE_TEXTURE);
    const linkedTexture = linkedNode && nodeKind(linkedNode) === IMAGE_TEXTURE ? linkedNode : null;
    const textureNode = linkedTexture ?? (textures.length === 1 ? textures[0]! : null);
    const image = textureNode?.has('id') ? textureNode.deref('id') : null;
    if (image) described.texture = this.image(image);
    return described;
  }

  private image(image: BlendRecord): number {
    const known = this.imageByBlock.get(image.block.index);
    if (known !== undefined) return known;
    const packed = (image.has('packedfile') ? image.deref('packedfile') : null) ?? this.firstPackedFile(image);
    const data = packed?.target('data');
    const size = packed ? packed.number('size') : 0;
    let number = -1;
    if (data && size > 0 && size <= data.length) {
      const bytes = this.file.bytes.slice(data.start, data.start + size);
      const mime = imageKind(bytes);
      if (mime) {
        number = this.images.length;
        this.images.push({ name: image.idName(), mime, bytes });
      }
    }
    this.imageByBlock.set(image.block.index, number);
    return number;
  }

  private firstPackedFile(image: BlendRecord): BlendRecord | null {
    if (!image.has('packedfiles')) return null;
    const first = image.list('packedfiles')[0];
    return first?.has('packedfile') ? first.deref('packedfile') : null;
  }
}

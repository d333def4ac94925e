import { createRequire } from 'node:module';

// rhino3dm itself, in Node, writes the test models.
/* eslint-disable @typescript-eslint/no-explicit-any */
type Any = any;

let loaded: Promise<Any> | null = null;
export function rhinoLibrary(): Promise<Any> {
  const load = createRequire(import.meta.url)('rhino3dm') as () => Promise<Any>;
  return (loaded ??= load());
}

export interface ModelBuilder {
  rhino: Any;
  doc: Any;
  layer(name: string, color: [number, number, number], visible?: boolean): number;
  attributes(options?: { layer?: number; color?: [number, number, number]; fromParent?: boolean }): Any;
  triangle(size?: number, withNormals?: boolean): Any;
  // An instance definition holding the geometry; answers its id.
  definition(name: string, geometry: Any[], attributes?: Any[]): string;
  instance(definitionId: string, offset: [number, number, number]): Any;
}

export async function buildModel(build: (model: ModelBuilder) => void): Promise<Uint8Array> {
  const rhino = await rhinoLibrary();
  const doc = new rhino.File3dm();
  const model: ModelBuilder = {
    rhino,
    doc,
    layer(name, [r, g, b], visible = true) {
      const layer = new rhino.Layer();
      layer.name = name;
      layer.color = { r, g, b, a: 255 };
      layer.visible = visible;
      return doc.layers().add(layer);
    },
    attributes({ layer, color, fromParent } = {}) {
      const attributes = new rhino.ObjectAttributes();
      if (layer !== undefined) attributes.layerIndex = layer;
      if (color) {
        attributes.colorSource = rhino.ObjectColorSource.ColorFromObject;
        attributes.objectColor = { r: color[0], g: color[1], b: color[2], a: 255 };
      }
      if (fromParent) attributes.colorSource = rhino.ObjectColorSource.ColorFromParent;
      return attributes;
    },
    triangle(size = 1, withNormals = false) {
      const mesh = new rhino.Mesh();
      mesh.vertices().add(0, 0, 0);
      mesh.vertices().add(size, 0, 0);
      mesh.vertices().add(0, size, 0);
      mesh.faces().addTriFace(0, 1, 2);
      if (withNormals) mesh.normals().computeNormals();
      return mesh;
    },
    definition(name, geometry, attributes) {
      const index = doc.instanceDefinitions().add(name, '', '', '', [0, 0, 0], geometry, attributes ?? geometry.map(() => new rhino.ObjectAttributes()));
      return doc.instanceDefinitions().get(index).id;
    },
    instance(definitionId, [x, y, z]) {
      return new rhino.InstanceReference(definitionId, rhino.Transform.translationXYZ(x, y, z));
    },
  };
  build(model);
  return doc.toByteArray();
}

import type { RhinoModule } from 'rhino3dm';
import { PartCollector, RhinoFailure, type Rgb, type RhinoPart } from './rhino_parts';
import { errorText } from '../../bridge/command_error';

export const RHINO_SIZE_LIMIT = 128 * 1024 * 1024;
const MAX_INSTANCE_DEPTH = 8;
const CURVE_SEGMENTS = 64;

export interface RhinoResult {
  parts: RhinoPart[];
  units: string;
  objects: number;
  skipped: number;
}

// The library's objects are handles into its WebAssembly heap: each one made is deleted
// after use, or the heap grows with every object walked. The model's tables are the
// exception: their delete() removes an entry, so they are fetched once and kept. An object's
// attributes and geometry belong to it and go with it.
interface Handle {
  delete(): void;
}

function using<T extends Handle | null | undefined, R>(handle: T, use: (handle: T) => R): R {
  try {
    return use(handle);
  } finally {
    handle?.delete();
  }
}

// The loose shapes of the library's objects as this walk uses them.
/* eslint-disable @typescript-eslint/no-explicit-any */
type Any = any;

const UNITS: Record<string, string> = { Millimeters: 'mm', Centimeters: 'cm', Meters: 'm', Inches: 'in', Feet: 'ft', Kilometers: 'km' };

const rgbOf = (color: { r: number; g: number; b: number }): Rgb => [color.r, color.g, color.b];

class RhinoWalk {
  readonly parts = new PartCollector();
  skipped = 0;
  private readonly layers: { visible: boolean; color: Rgb }[] = [];
  readonly objects: Any;
  private readonly definitions: Any;

  constructor(
    private readonly rhino: Any,
    model: Any,
  ) {
    const table = model.layers();
    for (let i = 0; i < table.count; i++) {
      using(table.get(i), (layer: Any) => this.layers.push({ visible: layer.visible, color: rgbOf(layer.color) }));
    }
    this.objects = model.objects();
    this.definitions = model.instanceDefinitions();
  }

  private colour(attributes: Any, parent: Rgb | null): Rgb {
    const source = attributes.colorSource;
    if (source === this.rhino.ObjectColorSource.ColorFromObject) return rgbOf(attributes.objectColor);
    if (source === this.rhino.ObjectColorSource.ColorFromParent && parent) return parent;
    return this.layers[attributes.layerIndex]?.color ?? [0, 0, 0];
  }

  private hidden(attributes: Any): boolean {
    return attributes.mode === this.rhino.ObjectMode.Hidden || !attributes.visible || this.layers[attributes.layerIndex]?.visible === false;
  }

  // Draws one object; answers whether anything of it was drawn.
  object(object: Any, transforms: Any[], depth: number, parent: Rgb | null): boolean {
    const attributes = object.attributes();
    if (this.hidden(attributes)) return false;
    return this.geometry(object.geometry(), transforms, depth, this.colour(attributes, parent));
  }

  private geometry(geometry: Any, transforms: Any[], depth: number, color: Rgb): boolean {
    const types = this.rhino.ObjectType;
    switch (geometry.objectType) {
      case types.Mesh:
        return this.mesh(geometry, transforms, color);
      case types.Brep:
        return this.brep(geometry, transforms, color);
      case types.Extrusion:
        return this.extrusion(geometry, transforms, color);
      case types.SubD:
        return this.subd(geometry, transforms, color);
      case types.Curve:
        this.curve(geometry, transforms, color);
        return true;
      case types.Point:
        this.parts.addPoint(color, this.transformed(geometry.location, transforms));
        return true;
      case types.InstanceReference:
        return this.instance(geometry, transforms, depth, color);
      default:
        this.skipped++;
        return false;
    }
  }

  private transformed(point: number[], transforms: Any[]): number[] {
    if (transforms.length === 0) return point;
    return using(new this.rhino.Point3dList(1), (list: Any) => {
      list.add(point[0], point[1], point[2]);
      for (const transform of transforms) list.transform(transform);
      return list.get(0);
    });
  }

  private mesh(mesh: Any, transforms: Any[], color: Rgb): boolean {
    const add = (shown: Any, keepNormals: boolean) => {
      const buffers = shown.toThreejsBuffers(false) as { position: Float32Array; normal?: Float32Array; index: Uint32Array };
      const normalsComplete = keepNormals && using(shown.normals(), (normals: Any) => using(shown.vertices(), (vertices: Any) => normals.count > 0 && normals.count === vertices.count));
      this.parts.addMesh(color, buffers.position, buffers.index, normalsComplete && buffers.normal ? buffers.normal : null);
      return buffers.index.length > 0;
    };
    if (transforms.length === 0) return add(mesh, true);
    return using(mesh.duplicate(), (copy: Any) => {
      for (const transform of transforms) copy.transform(transform);
      return add(copy, false);
    });
  }

  private brep(brep: Any, transforms: Any[], color: Rgb): boolean {
    let meshed = false;
    using(brep.faces(), (faces: Any) => {
      for (let i = 0; i < faces.count; i++) {
        using(faces.get(i), (face: Any) =>
          using(face.getMesh(this.rhino.MeshType.Any), (mesh: Any) => {
            if (mesh && this.mesh(mesh, transforms, color)) meshed = true;
          }),
        );
      }
    });
    if (meshed) return true;
    return this.edges(brep, transforms, color);
  }

  private edges(brep: Any, transforms: Any[], color: Rgb): boolean {
    return using(brep.edges(), (edges: Any) => {
      for (let i = 0; i < edges.count; i++) using(edges.get(i), (edge: Any) => this.curve(edge, transforms, color));
      return edges.count > 0;
    });
  }

  private extrusion(extrusion: Any, transforms: Any[], color: Rgb): boolean {
    const stored = using(extrusion.getMesh(this.rhino.MeshType.Any), (mesh: Any) => (mesh ? this.mesh(mesh, transforms, color) : false));
    if (stored) return true;
    return using(extrusion.toBrep(false), (brep: Any) => (brep ? this.edges(brep, transforms, color) : false));
  }

  private subd(subd: Any, transforms: Any[], color: Rgb): boolean {
    let drawn = false;
    try {
      using(subd.duplicate(), (copy: Any) => {
        for (let i = 0; i < 3; i++) copy.subdivide();
        using(this.rhino.Mesh.createFromSubDControlNet(copy, false), (mesh: Any) => {
          if (mesh) drawn = this.mesh(mesh, transforms, color);
        });
      });
    } catch (error) {
      if (error instanceof RhinoFailure) throw error;
    }
    if (!drawn) this.skipped++;
    return drawn;
  }

  private curvePoints(curve: Any): number[][] {
    if (curve instanceof this.rhino.LineCurve) return [curve.pointAtStart, curve.pointAtEnd];
    if (curve instanceof this.rhino.PolylineCurve) return Array.from({ length: curve.pointCount }, (_, i) => curve.point(i));
    const nurbs = curve instanceof this.rhino.NurbsCurve && curve.degree === 1;
    const segments = nurbs ? Math.max(1, curve.points().count - 1) : CURVE_SEGMENTS;
    const [start, end] = curve.domain as [number, number];
    return Array.from({ length: segments + 1 }, (_, i) => curve.pointAt(start + ((end - start) * i) / segments));
  }

  private curve(curve: Any, transforms: Any[], color: Rgb): void {
    this.parts.addSegments(
      color,
      this.curvePoints(curve).map((point) => this.transformed(point, transforms)),
    );
  }

  private instance(reference: Any, transforms: Any[], depth: number, color: Rgb): boolean {
    const definition = depth >= MAX_INSTANCE_DEPTH ? null : this.definitions.findId(reference.parentIdefId);
    if (!definition) {
      this.skipped++;
      return false;
    }
    return using(definition, () =>
      using(reference.xform, (transform: Any) => {
        let drawn = false;
        for (const id of definition.getObjectIds() as string[]) {
          using(this.objects.findId(id), (member: Any) => {
            if (member && this.object(member, [transform, ...transforms], depth + 1, color)) drawn = true;
          });
        }
        return drawn;
      }),
    );
  }
}

// The model's visible geometry as parts per kind and colour.
export function convertRhino(rhino: RhinoModule, bytes: Uint8Array): RhinoResult {
  if (bytes.length > RHINO_SIZE_LIMIT) throw new RhinoFailure('rhinoSizeLimit');
  const lib = rhino as Any;
  const model = lib.File3dm.fromByteArray(bytes);
  if (!model) throw new RhinoFailure('rhinoInvalid');
  return using(model, () => {
    const walk = new RhinoWalk(lib, model);
    let objects = 0;
    for (let i = 0; i < walk.objects.count; i++) {
      using(walk.objects.get(i), (object: Any) => {
        if (!object.attributes().isInstanceDefinitionObject && walk.object(object, [], 0, null)) objects++;
      });
    }
    const parts = walk.parts.finish();
    if (parts.length === 0) throw new RhinoFailure('rhinoEmpty');
    const unitName = using(model.settings(), (settings: Any) => Object.keys(UNITS).find((name) => settings.modelUnitSystem === lib.UnitSystem[name]));
    return { parts, units: unitName ? UNITS[unitName]! : '', objects, skipped: walk.skipped };
  });
}

export function rhinoFailureText(error: unknown): string {
  const text = errorText(error);
  return text.startsWith('rhino') && !text.includes(' ') ? text : 'rhinoInvalid';
}

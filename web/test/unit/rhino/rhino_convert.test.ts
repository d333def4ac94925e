import { describe, expect, test, vi } from 'vitest';
import { convertRhino, type RhinoResult } from '../../../src/workers/rhino/rhino_convert';
import { PartCollector } from '../../../src/workers/rhino/rhino_parts';
import { meshColour } from '../../../src/views/model3d/rhino_objects';
import { buildModel, rhinoLibrary, type ModelBuilder } from '../../support/rhino_files.ts';

// The library's WebAssembly takes seconds to start on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

async function convert(build: (model: ModelBuilder) => void): Promise<RhinoResult> {
  return convertRhino(await rhinoLibrary(), await buildModel(build));
}

async function failureOf(bytes: Uint8Array): Promise<string> {
  try {
    convertRhino(await rhinoLibrary(), bytes);
  } catch (error) {
    return (error as Error).message;
  }
  return 'no failure';
}

const summary = (result: RhinoResult) => result.parts.map((part) => [part.kind, part.color.join(','), part.position.length / 3]);

describe('colours and layers', () => {
  test('a black layer keeps its colour on meshes and curves; the view lightens only the meshes', async () => {
    const result = await convert((m) => {
      const black = m.layer('Black', [0, 0, 0]);
      m.doc.objects().add(m.triangle(), m.attributes({ layer: black }));
      m.doc.objects().addLine([0, 0, 0], [1, 1, 1], m.attributes({ layer: black }));
    });
    expect(summary(result)).toEqual([
      ['mesh', '0,0,0', 3],
      ['lines', '0,0,0', 2],
    ]);
  });

  test.each([
    { color: [0, 0, 0], shown: [0xd6, 0xd6, 0xd2] },
    { color: [100, 20, 20], shown: [0xd6, 0xd6, 0xd2] },
    { color: [0, 60, 0], shown: [0, 60, 0] },
    { color: [255, 0, 0], shown: [255, 0, 0] },
  ])('a mesh coloured $color shows as $shown', ({ color, shown }) => {
    expect(meshColour(color as [number, number, number])).toEqual(shown);
  });

  test('colour by object, by parent instance and by layer', async () => {
    const result = await convert((m) => {
      const red = m.layer('Red', [255, 0, 0]);
      m.doc.objects().add(m.triangle(), m.attributes({ layer: red }));
      m.doc.objects().add(m.triangle(), m.attributes({ layer: red, color: [0, 0, 255] }));
      const inner = m.definition('Inner', [m.triangle()], [m.attributes({ fromParent: true })]);
      m.doc.objects().add(m.instance(inner, [5, 0, 0]), m.attributes({ color: [0, 200, 0] }));
    });
    expect(summary(result)).toEqual([
      ['mesh', '255,0,0', 3],
      ['mesh', '0,0,255', 3],
      ['mesh', '0,200,0', 3],
    ]);
    expect(result.objects).toBe(3);
  });

  test('objects on a hidden layer are not drawn and not counted', async () => {
    const result = await convert((m) => {
      const shown = m.layer('Shown', [0, 0, 0]);
      const hidden = m.layer('Hidden', [10, 10, 10], false);
      m.doc.objects().add(m.triangle(), m.attributes({ layer: hidden }));
      m.doc.objects().addPoint([1, 2, 3], m.attributes({ layer: shown }));
    });
    expect(summary(result)).toEqual([['points', '0,0,0', 1]]);
    expect(result).toMatchObject({ objects: 1, skipped: 0 });
  });
});

describe('instances', () => {
  test('nesting nine deep skips the instance at the eighth level and draws nothing below it', async () => {
    const result = await convert((m) => {
      let id = m.definition('Level0', [m.triangle()]);
      for (let level = 1; level < 9; level++) id = m.definition(`Level${level}`, [m.instance(id, [1, 0, 0]), m.triangle(0.5)]);
      m.doc.objects().add(m.instance(id, [0, 0, 0]), m.attributes());
    });
    expect(result.skipped).toBe(1);
    // The half-size triangles of levels 8 down to 1 are drawn; level 0's full-size one is not.
    expect(result.parts[0]!.position.length / 9).toBe(8);
    expect(result.objects).toBe(1);
  });

  test('instance transforms apply from the innermost out', async () => {
    const result = await convert((m) => {
      const inner = m.definition('Inner', [m.triangle()]);
      const outer = m.definition('Outer', [m.instance(inner, [10, 0, 0])]);
      m.doc.objects().add(m.instance(outer, [0, 20, 0]), m.attributes());
    });
    expect(Array.from(result.parts[0]!.position.subarray(0, 3))).toEqual([10, 20, 0]);
  });

  test('normals are kept only for untransformed meshes', async () => {
    const result = await convert((m) => {
      m.doc.objects().add(m.triangle(1, true), m.attributes({ color: [1, 1, 1] }));
      const placed = m.definition('Placed', [m.triangle(1, true)]);
      m.doc.objects().add(m.instance(placed, [0, 0, 5]), m.attributes({ color: [3, 3, 3] }));
    });
    expect(result.parts.map((part) => part.normal !== undefined)).toEqual([true, false]);
  });
});

describe('geometry kinds', () => {
  test('curves are sampled by kind: lines, polylines, degree-1 control points, 64 segments otherwise', async () => {
    const result = await convert((m) => {
      const { rhino, doc } = m;
      doc.objects().addLine([0, 0, 0], [1, 0, 0], m.attributes({ color: [1, 0, 0] }));
      doc.objects().addPolyline([[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]], m.attributes({ color: [2, 0, 0] }));
      doc.objects().addCurve(rhino.NurbsCurve.create(false, 1, [[0, 0, 0], [1, 0, 0], [2, 1, 0], [3, 0, 0], [4, 1, 0]]), m.attributes({ color: [3, 0, 0] }));
      doc.objects().addCurve(rhino.NurbsCurve.create(false, 3, [[0, 0, 0], [1, 1, 0], [2, 0, 0], [3, 1, 0]]), m.attributes({ color: [4, 0, 0] }));
    });
    expect(result.parts.map((part) => part.position.length / 6)).toEqual([1, 3, 4, 64]);
  });

  test('a Brep and an extrusion without stored meshes are drawn as their edges', async () => {
    const result = await convert((m) => {
      const { rhino, doc } = m;
      doc.objects().addBrep(rhino.Brep.createFromBox(new rhino.Box(new rhino.BoundingBox([0, 0, 0], [1, 2, 3]))), m.attributes({ color: [9, 9, 9] }));
      doc.objects().addExtrusion(rhino.Extrusion.create(new rhino.Circle(1).toNurbsCurve(), 2, true), m.attributes({ color: [8, 8, 8] }));
    });
    expect(result.parts.map((part) => part.kind)).toEqual(['lines', 'lines']);
    expect(result.objects).toBe(2);
  });

  // rhino3dm offers no way to build a SubD's control net, so the one written here is empty:
  // it leaves no mesh and counts as skipped while the rest of the model shows.
  test('a SubD that yields no mesh is skipped', async () => {
    const result = await convert((m) => {
      m.doc.objects().add(new m.rhino.SubD(), m.attributes());
      m.doc.objects().addPoint([0, 0, 0], m.attributes());
    });
    expect(result).toMatchObject({ objects: 1, skipped: 1 });
    expect(summary(result)).toEqual([['points', '0,0,0', 1]]);
  });

  test('text-like objects and hatches are counted as skipped', async () => {
    const result = await convert((m) => {
      m.doc.objects().addTextDot('note', [0, 0, 0], m.attributes());
      m.doc.objects().add(new m.rhino.Hatch(), m.attributes());
      m.doc.objects().addPoint([0, 0, 0], m.attributes());
    });
    expect(result).toMatchObject({ objects: 1, skipped: 2 });
  });

  test.each([
    ['Millimeters', 'mm'],
    ['Centimeters', 'cm'],
    ['Meters', 'm'],
    ['Inches', 'in'],
    ['Feet', 'ft'],
    ['Kilometers', 'km'],
    ['Microns', ''],
  ])('unit system %s reads as "%s"', async (system, units) => {
    const result = await convert((m) => {
      m.doc.settings().modelUnitSystem = m.rhino.UnitSystem[system];
      m.doc.objects().addPoint([0, 0, 0], m.attributes());
    });
    expect(result.units).toBe(units);
  });
});

describe('failures and limits', () => {
  test.each([
    { label: 'a truncated model', bytes: async () => (await buildModel((m) => m.doc.objects().add(m.triangle(), m.attributes()))).subarray(0, 400), failure: 'rhinoInvalid' },
    { label: 'not a model', bytes: async () => new TextEncoder().encode('hello'), failure: 'rhinoInvalid' },
    { label: 'a model with nothing to draw', bytes: () => buildModel(() => {}), failure: 'rhinoEmpty' },
    { label: 'a file above 128 MiB', bytes: async () => new Uint8Array(128 * 1024 * 1024 + 1), failure: 'rhinoSizeLimit' },
  ])('$label → $failure', async ({ bytes, failure }) => {
    expect(await failureOf(await bytes())).toBe(failure);
  });

  test('3,000,001 triangles pass the limit', () => {
    const parts = new PartCollector();
    parts.triangles = 3_000_000;
    expect(() => parts.addMesh([0, 0, 0], new Float32Array(9), new Uint32Array(3), null)).toThrow('rhinoComplexityLimit');
  });

  // A polyline of n points adds 2 (n - 1) segment ends.
  test.each([
    { label: 'exactly 4,000,000 segment ends are drawn', points: 2_000_001, fails: false },
    { label: 'one segment more passes the limit', points: 2_000_002, fails: true },
  ])('$label', ({ points, fails }) => {
    const parts = new PartCollector();
    const polyline = Array.from({ length: points }, (_, i) => [i, 0, 0]);
    if (fails) expect(() => parts.addSegments([0, 0, 0], polyline)).toThrow('rhinoComplexityLimit');
    else {
      parts.addSegments([0, 0, 0], polyline);
      expect(parts.finish()[0]!.position.length).toBe(4_000_000 * 3);
    }
  });
});

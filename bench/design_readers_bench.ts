// The design-file readers against the least their formats need (see
// web/test/unit/bench.design.config.ts for how to run it), in this process, one after another:
// - the Blender reader on a generated 2,000,000-triangle .blend (attribute layout, zstd) against
//   unpacking it and walking its blocks and structure description alone (the floor); and, where
//   Debian's blender is installed (TIRU_DEPS_BLENDER=1 scripts/deps.sh), on Blender's own save
//   of a 2,000,000-triangle grid against three.js's GLTFLoader on Blender's glTF export of the
//   same scene (the peer);
// - the Rhino conversion on a generated 1,000,000-triangle .3dm against rhino3dm's own
//   File3dm.fromByteArray and mesh export alone;
// - the Grasshopper reader on a 20,000-object definition (it runs on the page thread).
// Medians of TIRU_BENCH_RUNS runs (default 3); memory is the growth of the process's resident
// set over the run, a lower bound of the peak.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { convertRhino } from '../web/src/workers/rhino/rhino_convert';
import { readBlend } from '../web/src/workers/blend/blend_reader';
import { BlendFile } from '../web/src/workers/blend/blend_file';
import { unpackBlend } from '../web/src/workers/blend/blend_inflate';
import { readGrasshopper } from '../web/src/views/grasshopper/gh_graph';
import { BlendScene } from '../web/test/support/blend_scenes.ts';
import { loadGlb } from '../web/test/support/gltf_check.ts';
import { bounds, guid, guidItem, manyObjects, objectChunk } from '../web/test/support/gh_files.ts';
import { buildModel, rhinoLibrary } from '../web/test/support/rhino_files.ts';

const runs = Number(process.env.TIRU_BENCH_RUNS ?? 3);

function measure(label: string, work: () => unknown): void {
  const times: number[] = [];
  const growth: number[] = [];
  for (let run = 0; run < runs; run++) {
    (globalThis as { gc?: () => void }).gc?.();
    const rss = process.memoryUsage().rss;
    const start = performance.now();
    work();
    times.push(performance.now() - start);
    growth.push((process.memoryUsage().rss - rss) / 1e6);
  }
  const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
  console.log(`${label}: ${median(times).toFixed(0)} ms, resident set +${median(growth).toFixed(0)} MB`);
}

// A grid of quads: (n - 1)² faces, twice as many triangles.
function gridBlend(n: number): Uint8Array {
  const scene = new BlendScene({ layout: 'attributes' });
  const w = scene.writer;
  const positions: number[] = [];
  for (let y = 0; y < n; y++) for (let x = 0; x < n; x++) positions.push(x, y, Math.sin(x * 0.1) * Math.cos(y * 0.1));
  const corners: number[] = [];
  const offsets: number[] = [];
  for (let y = 0; y + 1 < n; y++) {
    for (let x = 0; x + 1 < n; x++) {
      offsets.push(corners.length);
      corners.push(y * n + x, y * n + x + 1, (y + 1) * n + x + 1, (y + 1) * n + x);
    }
  }
  offsets.push(corners.length);
  const faces = offsets.length - 1;
  const mesh = w.add('ME', 'Mesh', {
    id: { name: 'MEGrid' },
    verts_num: n * n,
    faces_num: faces,
    corners_num: corners.length,
    face_offset_indices: w.ints(offsets),
    attribute_storage: {
      dna_attributes: w.add('DATA', 'Attribute', [
        { name: w.text('position'), domain: 0, data_type: 7, data: w.add('DATA', 'AttributeArray', { data: w.floats(positions) }) },
        { name: w.text('.corner_vert'), domain: 3, data_type: 1, data: w.add('DATA', 'AttributeArray', { data: w.ints(corners) }) },
      ]),
      dna_attributes_num: 2,
    },
  });
  scene.object({ name: 'Grid', data: mesh });
  return new Uint8Array(execFileSync('zstd', ['-q', '-c', '-3'], { input: scene.bytes(), maxBuffer: 1 << 30 }));
}

test('Blender reader', () => {
  const blend = gridBlend(1001);
  console.log(`generated .blend: ${(blend.length / 1e6).toFixed(1)} MB stored`);
  measure('floor: unpack and walk blocks', () => new BlendFile(unpackBlend(blend)).blocks.length);
  measure('Blender reader', () => readBlend(blend).triangles);
});

// Blender makes the grid, saves it compressed and exports it as GLB.
function blenderGrid(folder: string): { blend: Uint8Array; glb: Uint8Array } {
  const script = [
    'import bpy',
    'bpy.ops.wm.read_factory_settings(use_empty=True)',
    'bpy.ops.mesh.primitive_grid_add(x_subdivisions=1000, y_subdivisions=1000, size=100)',
    `bpy.ops.wm.save_as_mainfile(filepath=${JSON.stringify(join(folder, 'grid.blend'))}, compress=True)`,
    `bpy.ops.export_scene.gltf(filepath=${JSON.stringify(join(folder, 'grid.glb'))}, export_format='GLB')`,
  ].join('; ');
  execFileSync('blender', ['--background', '--factory-startup', '--python-expr', script], { stdio: 'ignore' });
  return { blend: new Uint8Array(readFileSync(join(folder, 'grid.blend'))), glb: new Uint8Array(readFileSync(join(folder, 'grid.glb'))) };
}

test.runIf(existsSync('/usr/bin/blender'))('Blender reader against GLTFLoader on Blender’s export', async () => {
  const folder = mkdtempSync(join(tmpdir(), 'blend-bench-'));
  try {
    const { blend, glb } = blenderGrid(folder);
    console.log(`Blender's .blend: ${(blend.length / 1e6).toFixed(1)} MB, its GLB: ${(glb.length / 1e6).toFixed(1)} MB`);
    measure('Blender reader on Blender’s file', () => readBlend(blend).triangles);
    const times: number[] = [];
    for (let run = 0; run < runs; run++) {
      const start = performance.now();
      await loadGlb(glb);
      times.push(performance.now() - start);
    }
    console.log(`peer: GLTFLoader on the GLB: ${[...times].sort((a, b) => a - b)[Math.floor(runs / 2)]!.toFixed(0)} ms`);
  } finally {
    rmSync(folder, { recursive: true });
  }
});

test('Rhino conversion', async () => {
  const rhino = await rhinoLibrary();
  const bytes = await buildModel((m) => {
    const mesh = new m.rhino.Mesh();
    const n = 708;
    for (let y = 0; y < n; y++) for (let x = 0; x < n; x++) mesh.vertices().add(x, y, 0);
    for (let y = 0; y + 1 < n; y++) for (let x = 0; x + 1 < n; x++) mesh.faces().addQuadFace(y * n + x, y * n + x + 1, (y + 1) * n + x + 1, (y + 1) * n + x);
    m.doc.objects().add(mesh, m.attributes());
  });
  console.log(`generated .3dm: ${(bytes.length / 1e6).toFixed(1)} MB`);
  measure('floor: fromByteArray and mesh export', () => {
    const model = rhino.File3dm.fromByteArray(bytes);
    const objects = model.objects();
    for (let i = 0; i < objects.count; i++) {
      const object = objects.get(i);
      object.geometry().toThreejsBuffers(false);
      object.delete();
    }
    model.delete();
  });
  measure('Rhino conversion', () => convertRhino(rhino, bytes).parts.length);
});

test('Grasshopper reader', () => {
  const bytes = manyObjects(20_000, objectChunk([guidItem('InstanceGuid', guid(1))], [bounds([0, 0, 10, 10])]));
  measure('Grasshopper reader, 20,000 objects', () => readGrasshopper(bytes).nodes.length);
});

// The 3D readers against the libraries alone, each run in a child process of its own so
// that its peak memory (maximum resident set) is its own (see
// web/test/unit/bench.models.config.ts for how to run it):
// - the large-file worker on a 2,500,000-triangle binary STL and a 100 MB binary PLY, read
//   over HTTP ranges, against three.js's STLLoader and PLYLoader given the same bytes in memory;
// - the STEP conversion on occt-misc's linkrods.step against occt-import-js's ReadStepFile
//   alone (the difference is our GLB writer's cost) and against the native step2glb.
// Medians of TIRU_BENCH_RUNS runs (default 3).
import { execFile, spawnSync } from 'node:child_process';
import { promisify } from 'node:util';
import { existsSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { binaryStlChunks } from '../web/test/support/model_files.ts';
import { startRangeServer } from '../web/test/support/range_server.ts';
import { webRoot } from '../web/test/support/reader_bundle.ts';
import { useReaderBundle } from '../web/test/support/reader_bundle_setup.ts';

const runs = Number(process.env.TIRU_BENCH_RUNS ?? 3);
const repo = fileURLToPath(new URL('../', import.meta.url));
const LINKRODS = '/usr/share/opencascade/data/step/linkrods.step';

interface Sample {
  ms: number;
  peakMb: number;
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
}

// Runs an ES module snippet in a fresh Node process; it prints {ms} as its last line.
// Asynchronously: the range server in this process answers the child meanwhile.
async function runChild(code: string): Promise<Sample> {
  const { stdout } = await promisify(execFile)(process.execPath, ['--input-type=module', '--max-old-space-size=8192', '-e', code], {
    cwd: webRoot,
    encoding: 'utf8',
    maxBuffer: 1 << 24,
  });
  return JSON.parse(stdout.trim().split('\n').at(-1)!) as Sample;
}

const childEnd = `console.log(JSON.stringify({ ms, peakMb: process.resourceUsage().maxRSS / 1024 }));`;

function ourWorker(bundle: string, request: object): string {
  return `
    const answers = [];
    globalThis.postMessage = (message) => answers.push(message);
    await import(${JSON.stringify(pathToFileURL(bundle).href)});
    const start = performance.now();
    await new Promise((resolve) => {
      globalThis.postMessage = (message) => {
        if ('error' in message) throw new Error(message.error);
        if ('result' in message) resolve(message);
      };
      globalThis.onmessage({ data: ${JSON.stringify(request)} });
    });
    const ms = performance.now() - start;
    ${childEnd}`;
}

function threeLoader(loader: 'STLLoader' | 'PLYLoader', path: string): string {
  return `
    import { readFileSync } from 'node:fs';
    import { ${loader} } from 'three/examples/jsm/loaders/${loader}.js';
    const bytes = readFileSync(${JSON.stringify(path)});
    const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
    const start = performance.now();
    new ${loader}().parse(buffer);
    const ms = performance.now() - start;
    ${childEnd}`;
}

function occt(withWriter: string | null): string {
  return `
    import { readFileSync } from 'node:fs';
    import { createRequire } from 'node:module';
    const occt = await createRequire(import.meta.url)('occt-import-js')();
    const bytes = new Uint8Array(readFileSync(${JSON.stringify(LINKRODS)}));
    ${withWriter ? `const { convertStep } = await import(${JSON.stringify(pathToFileURL(withWriter).href)});` : ''}
    const start = performance.now();
    ${withWriter ? 'convertStep(occt, bytes);' : `occt.ReadStepFile(bytes, ${JSON.stringify({ linearUnit: 'millimeter', linearDeflectionType: 'bounding_box_ratio', linearDeflection: 0.001, angularDeflection: 0.5 })});`}
    const ms = performance.now() - start;
    ${childEnd}`;
}

function nativeStep2glb(out: string): Sample | null {
  const binary = join(repo, 'build/step2glb');
  if (!existsSync(binary) || !existsSync('/usr/bin/time')) return null;
  const start = performance.now();
  const run = spawnSync('/usr/bin/time', ['-f', '%M', binary, LINKRODS, out], { encoding: 'utf8' });
  const ms = performance.now() - start;
  const peakKb = Number(run.stderr.trim().split('\n').at(-1));
  return { ms, peakMb: peakKb / 1024 };
}

// A binary PLY of about 100 MB: 4,000,000 float vertices and 4,000,000 triangles.
function* plyChunks(vertices: number): Generator<Uint8Array> {
  yield new TextEncoder().encode(
    `ply\nformat binary_little_endian 1.0\nelement vertex ${vertices}\nproperty float x\nproperty float y\nproperty float z\nelement face ${vertices}\nproperty list uchar int vertex_indices\nend_header\n`,
  );
  const step = 100_000;
  for (let done = 0; done < vertices; done += step) {
    const chunk = new DataView(new ArrayBuffer(step * 12));
    for (let i = 0; i < step; i++) for (let axis = 0; axis < 3; axis++) chunk.setFloat32(i * 12 + axis * 4, done + i + axis, true);
    yield new Uint8Array(chunk.buffer);
  }
  for (let done = 0; done < vertices; done += step) {
    const chunk = new DataView(new ArrayBuffer(step * 13));
    for (let i = 0; i < step; i++) {
      const v = done + i;
      chunk.setUint8(i * 13, 3);
      chunk.setInt32(i * 13 + 1, v, true);
      chunk.setInt32(i * 13 + 5, (v + 1) % vertices, true);
      chunk.setInt32(i * 13 + 9, (v + 2) % vertices, true);
    }
    yield new Uint8Array(chunk.buffer);
  }
}

function report(name: string, samples: Array<Sample | null>): void {
  const real = samples.filter((s): s is Sample => s !== null);
  if (real.length === 0) {
    console.log(`${name}: not available here`);
    return;
  }
  console.log(`${name}: ${median(real.map((s) => s.ms)).toFixed(0)} ms, peak ${median(real.map((s) => s.peakMb)).toFixed(0)} MB (median of ${real.length})`);
}

const bundle = useReaderBundle('model-bench', { large_parse: 'src/workers/large_parse.worker.ts', step_import: 'src/workers/step_import.ts' });

test('3D readers against the libraries alone', async () => {
  const { outDir } = bundle;
  const server = await startRangeServer();
  try {
    const worker = join(outDir, 'large_parse.js');
    const triangles = 2_500_000;
    const stlUrl = await server.putChunks('big.stl', binaryStlChunks(triangles));
    const stlPath = server.path('big.stl');
    const plyUrl = await server.putChunks('big.ply', plyChunks(4_000_000));
    const plyPath = server.path('big.ply');
    const size = (path: string) => statSync(path).size;
    const repeat = async <T>(make: () => T | Promise<T>) => {
      const samples: T[] = [];
      for (let i = 0; i < runs; i++) samples.push(await make());
      return samples;
    };

    report('STL 2.5M triangles, large-file worker over ranges', await repeat(() => runChild(ourWorker(worker, { url: stlUrl, size: size(stlPath), format: 'stl' }))));
    report('STL 2.5M triangles, three.js STLLoader on the bytes', await repeat(() => runChild(threeLoader('STLLoader', stlPath))));
    report('PLY 100 MB, large-file worker over ranges', await repeat(() => runChild(ourWorker(worker, { url: plyUrl, size: size(plyPath), format: 'ply' }))));
    report('PLY 100 MB, three.js PLYLoader on the bytes', await repeat(() => runChild(threeLoader('PLYLoader', plyPath))));
    if (existsSync(LINKRODS)) {
      report('linkrods.step, ReadStepFile alone', await repeat(() => runChild(occt(null))));
      report('linkrods.step, ReadStepFile and our GLB writer', await repeat(() => runChild(occt(join(outDir, 'step_import.js')))));
      report('linkrods.step, native step2glb', await repeat(() => nativeStep2glb(join(outDir, 'linkrods.glb'))));
    }
  } finally {
    await server.close();
  }
});

// The 3D model view against its floors, in Debian's Chromium (see
// web/test/browser/bench.config.ts for how to run it), median of TIRU_BENCH_RUNS (3):
// - a generated 150 MB GLB on the large road, open to first frame, and the JavaScript heap
//   after a garbage collection, against three's glTF loader alone on the same bytes;
// - a generated 40 MB OBJ on the classic road against the model viewer library's embedded
//   viewer alone.
import type { Page } from 'playwright-core';
import { startBrowserHarness, type BrowserHarness } from '../web/test/browser/browser_harness.ts';
import { handOver, readout, writeFakeFiles } from '../web/test/browser/model3d_page.ts';
import { cubeTriangles, trianglesGlb } from '../web/test/support/model3d_files.ts';
import { startRangeServer, type RangeServer } from '../web/test/support/range_server.ts';
import { bundleForPage } from '../web/test/page_bundle.ts';
import { median } from './page_bench_fixtures.ts';

const runs = Number(process.env.TIRU_BENCH_RUNS ?? 3);

// A grid of quads with `rows` × `rows` vertices, about 40 MB of text for 825 rows.
function gridObj(rows: number): Buffer {
  const lines: string[] = [];
  for (let y = 0; y < rows; y++) for (let x = 0; x < rows; x++) lines.push(`v ${x} ${y} ${Math.sin(x / 9) * Math.cos(y / 7)}`);
  for (let y = 1; y < rows; y++) for (let x = 1; x < rows; x++) lines.push(`f ${(y - 1) * rows + x} ${(y - 1) * rows + x + 1} ${y * rows + x + 1} ${y * rows + x}`);
  return Buffer.from(lines.join('\n'));
}

async function heapMb(page: Page): Promise<number> {
  const session = await page.context().newCDPSession(page);
  await session.send('HeapProfiler.collectGarbage');
  const { usedSize } = await session.send('Runtime.getHeapUsage');
  await session.detach();
  return usedSize / 1024 / 1024;
}

// The page reaches the bytes, in ranges at the fake asset URL of the path and whole at
// /bench-data/model, from a loopback server: a request answered through the browser's
// debugging channel carries its body there as one base64 string, which for 150 MB
// closed Chromium.
async function serve(page: Page, path: string, url: string): Promise<void> {
  await page.route(`**/__fake_asset/${encodeURIComponent(path)}`, (route) => route.continue({ url }));
  await page.route('**/bench-data/model', (route) => route.continue({ url }));
}

async function application(harness: BrowserHarness, path: string, bytes: Buffer, url: string): Promise<{ ms: number; heapMb: number }> {
  const { page } = await harness.openPage('/', {
    storage: { 'bench.size': String(bytes.length), 'bench.path': path },
    fakeSetup: [
      (bridge) => {
        const size = Number(localStorage.getItem('bench.size'));
        const file = localStorage.getItem('bench.path')!;
        bridge.override('stat_files', () => [{ path: file, name: file, size, mtime: 0 }]);
        bridge.override('read_file_bytes', async () => (await fetch('/bench-data/model')).arrayBuffer());
      },
    ],
  });
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.locator('[data-tiru-topbar]').waitFor();
  await serve(page, path, url);
  await writeFakeFiles(page, { [path]: Buffer.from('placeholder') });
  const start = Date.now();
  await handOver(page, path);
  await readout(page).waitFor({ timeout: 600_000 });
  const ms = Date.now() - start;
  const heap = await heapMb(page);
  await page.close();
  return { ms, heapMb: heap };
}

async function floor(harness: BrowserHarness, script: string, call: string, url: string, name: string): Promise<{ ms: number; heapMb: number }> {
  const { page } = await harness.openPage('/');
  await page.setViewportSize({ width: 1280, height: 800 });
  await serve(page, `/bench/${name}`, url);
  await page.addScriptTag({ content: script });
  const ms = await page.evaluate(
    async ([how, file]) => {
      document.body.innerHTML = '<div id="floor" style="width:100vw;height:100vh"></div>';
      const parent = document.getElementById('floor')!;
      const start = performance.now();
      const bytes = await (await fetch('/bench-data/model')).arrayBuffer();
      const floors = (window as unknown as { ModelFloor: Record<string, (input: unknown, parent: HTMLElement) => Promise<void>> }).ModelFloor;
      await floors[how]!(how === 'bareGltf' ? bytes : [new File([bytes], file)], parent);
      return performance.now() - start;
    },
    [call, name] as const,
  );
  const heap = await heapMb(page);
  await page.close();
  return { ms, heapMb: heap };
}

let harness: BrowserHarness;
let files: RangeServer;
let script: string;

beforeAll(async () => {
  harness = await startBrowserHarness();
  files = await startRangeServer();
  script = await bundleForPage('../bench/model3d_floor_page.ts', 'ModelFloor');
}, 120_000);

afterAll(async () => {
  await harness?.close();
  await files?.close();
});

async function compare(label: string, app: () => Promise<{ ms: number; heapMb: number }>, bare: () => Promise<{ ms: number; heapMb: number }>) {
  const ours = [];
  const floors = [];
  for (let run = 0; run < runs; run++) {
    ours.push(await app());
    floors.push(await bare());
  }
  console.log(
    `${label}: view ${median(ours.map((r) => r.ms)).toFixed(0)} ms, heap ${median(ours.map((r) => r.heapMb)).toFixed(0)} MB; ` +
      `floor ${median(floors.map((r) => r.ms)).toFixed(0)} ms, heap ${median(floors.map((r) => r.heapMb)).toFixed(0)} MB`,
  );
}

test('150 MB GLB: large road against the glTF loader alone', async () => {
  const glb = Buffer.from(trianglesGlb(cubeTriangles(10), 150_000_000));
  const url = await files.put('big.glb', glb);
  await compare('150 MB GLB', () => application(harness, '/bench/big.glb', glb, url), () => floor(harness, script, 'bareGltf', url, 'big.glb'));
});

test('40 MB OBJ: classic road against the embedded viewer alone', async () => {
  const obj = gridObj(825);
  const url = await files.put('grid.obj', obj);
  await compare(`${(obj.length / 1e6).toFixed(0)} MB OBJ`, () => application(harness, '/bench/grid.obj', obj, url), () => floor(harness, script, 'embeddedViewer', url, 'grid.obj'));
});

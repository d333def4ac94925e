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
import { answerHeaders, planAnswer } from '../web/test/support/range_answer.ts';
import { bundleForPage } from '../web/test/page_bundle.ts';
import { median } from './page_bench_fixtures.ts';

const runs = Number(process.env.TIRU_BENCH_RUNS ?? 3);

// A grid of quads with `rows` × `rows` vertices, about 40 MB of text for 1,100 rows.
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

// Serves the bytes under the fake asset URL of the path, in ranges, and at /bench-data/ whole.
async function serve(page: Page, path: string, bytes: Buffer): Promise<void> {
  await page.route(`**/__fake_asset/${encodeURIComponent(path)}`, async (route) => {
    const answer = planAnswer('ranges', (await route.request().headerValue('range')) ?? undefined, bytes.length, 1);
    if (answer.status !== 206) return route.fulfill({ status: 200, body: bytes });
    return route.fulfill({ status: 206, headers: answerHeaders(answer, bytes.length), body: bytes.subarray(answer.start, answer.end) });
  });
  await page.route('**/bench-data/model', (route) => route.fulfill({ status: 200, body: bytes }));
}

async function application(harness: BrowserHarness, path: string, bytes: Buffer): Promise<{ ms: number; heapMb: number }> {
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
  await serve(page, path, bytes);
  await writeFakeFiles(page, { [path]: Buffer.from('placeholder') });
  const start = Date.now();
  await handOver(page, path);
  await readout(page).waitFor({ timeout: 600_000 });
  const ms = Date.now() - start;
  const heap = await heapMb(page);
  await page.close();
  return { ms, heapMb: heap };
}

async function floor(harness: BrowserHarness, script: string, call: string, bytes: Buffer, name: string): Promise<{ ms: number; heapMb: number }> {
  const { page } = await harness.openPage('/');
  await page.setViewportSize({ width: 1280, height: 800 });
  await serve(page, `/bench/${name}`, bytes);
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
let script: string;

beforeAll(async () => {
  harness = await startBrowserHarness();
  script = await bundleForPage('../bench/model3d_floor_page.ts', 'ModelFloor');
}, 120_000);

afterAll(async () => {
  await harness?.close();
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
  await compare('150 MB GLB', () => application(harness, '/bench/big.glb', glb), () => floor(harness, script, 'bareGltf', glb, 'big.glb'));
});

test('40 MB OBJ: classic road against the embedded viewer alone', async () => {
  const obj = gridObj(1100);
  await compare(`${(obj.length / 1e6).toFixed(0)} MB OBJ`, () => application(harness, '/bench/grid.obj', obj), () => floor(harness, script, 'embeddedViewer', obj, 'grid.obj'));
});

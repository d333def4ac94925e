// The CAD view against its floor, in Debian's Chromium (see web/test/browser/bench.config.ts for
// how to run it), median of TIRU_BENCH_RUNS (3): a generated 30 MB DXF of lines and texts, open
// to the first painted frame of the drawing in the application, against dxf-viewer's own Load
// alone in a bare page: with the view's CAD font through the view's own render worker, with the
// font on the page's thread, and without fonts (texts are then not drawn); time and the
// JavaScript heap after a garbage collection. TIRU_BENCH_CAD_MB sets the drawing's size.
// Both sides stop after a paint: a WebGL draw is only queued when its call returns, and on a
// software GPU the drawing itself takes most of the time.
import { readdirSync } from 'node:fs';
import type { Page } from 'playwright-core';
import { startBrowserHarness, type BrowserHarness } from '../web/test/browser/browser_harness.ts';
import { handOver, writeFakeFiles } from '../web/test/browser/model3d_page.ts';
import { bundleForPage } from '../web/test/page_bundle.ts';
import { heapMb, median } from './page_bench_fixtures.ts';

const runs = Number(process.env.TIRU_BENCH_RUNS ?? 3);
const megabytes = Number(process.env.TIRU_BENCH_CAD_MB ?? 30);
const CAD_FONT = '/cad/NotoSansSC-Regular.ttf';

// Lines and texts on 20 layers until the file reaches `bytes`.
function drawing(bytes: number): Buffer {
  const parts = ['  0\nSECTION\n  2\nENTITIES\n'];
  let size = parts[0]!.length;
  for (let i = 0; size < bytes; i++) {
    const x = (i % 1000) * 3;
    const y = Math.floor(i / 1000) * 3;
    const entity =
      i % 5 === 0
        ? `  0\nTEXT\n  8\nLayer${i % 20}\n 10\n${x}\n 20\n${y}\n 30\n0\n 40\n1.2\n  1\nPart ${i}\n`
        : `  0\nLINE\n  8\nLayer${i % 20}\n 10\n${x}\n 20\n${y}\n 30\n0\n 11\n${x + 2}\n 21\n${y + 1.5}\n 31\n0\n`;
    parts.push(entity);
    size += entity.length;
  }
  parts.push('  0\nENDSEC\n  0\nEOF\n');
  return Buffer.from(parts.join(''));
}

const serve = (page: Page, pattern: string, bytes: Buffer) => page.route(pattern, (route) => route.fulfill({ status: 200, body: bytes }));

// A slow run would end in the view's two-minute load limit before it could be timed: the view's
// chunk is served with the limit (the one 12e4 in it) at an hour, and the summary says how many
// runs passed two minutes.
const LOAD_LIMIT_MS = 120_000;

async function liftLoadLimit(page: Page): Promise<void> {
  await page.route('**/assets/cad_view-*.js', async (route) => {
    const response = await route.fetch();
    const parts = (await response.text()).split('12e4');
    if (parts.length !== 2) throw new Error(`the view's chunk holds ${parts.length - 1} copies of the load limit, not one`);
    await route.fulfill({ response, body: parts.join('36e5') });
  });
}

async function application(harness: BrowserHarness, bytes: Buffer): Promise<{ ms: number; heapMb: number }> {
  const { page } = await harness.openPage('/', { storage: { 'velt.lang': 'en' } });
  await liftLoadLimit(page);
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.locator('[data-tiru-topbar]').waitFor();
  await serve(page, `**/__fake_asset/${encodeURIComponent('/bench/big.dxf')}**`, bytes);
  await writeFakeFiles(page, { '/bench/big.dxf': Buffer.from('placeholder') });
  const start = Date.now();
  await handOver(page, '/bench/big.dxf');
  const view = page.locator('[data-tiru-view="CadView"]');
  const ready = view.getByRole('button', { name: 'Show whole drawing' });
  await ready.or(view.getByRole('alert')).first().waitFor({ timeout: 600_000 });
  if (!(await ready.count())) throw new Error(`the drawing failed: ${await view.getByRole('alert').textContent()}`);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
  const ms = Date.now() - start;
  const heap = await heapMb(page);
  await page.close();
  return { ms, heapMb: heap };
}

interface FloorRoad {
  fonts: string[] | null;
  workerUrl: string | null;
}

async function floor(harness: BrowserHarness, script: string, bytes: Buffer, road: FloorRoad): Promise<{ ms: number; heapMb: number }> {
  const { page } = await harness.openPage('/');
  await page.setViewportSize({ width: 1280, height: 800 });
  await serve(page, '**/bench-data/drawing', bytes);
  await page.addScriptTag({ content: script });
  const ms = await page.evaluate(async ({ fonts, workerUrl }) => {
    document.body.innerHTML = '<div id="floor" style="width:100vw;height:100vh"></div>';
    const start = performance.now();
    type Floor = { bareDxfViewer(url: string, parent: HTMLElement, fonts: string[] | null, workerUrl: string | null): Promise<void> };
    const floors = (window as unknown as { CadFloor: Floor }).CadFloor;
    await floors.bareDxfViewer('/bench-data/drawing', document.getElementById('floor')!, fonts, workerUrl);
    return performance.now() - start;
  }, road);
  const heap = await heapMb(page);
  await page.close();
  return { ms, heapMb: heap };
}

// The view's render worker as the build emitted it: the floor's worker road runs the same script.
function renderWorkerUrl(): string {
  const name = readdirSync(new URL('../web/dist/assets/', import.meta.url)).find((file) => /^cad_render_worker-.*\.js$/.test(file));
  if (!name) throw new Error('the build has no CAD render worker: run "npm run build"');
  return `/assets/${name}`;
}

let harness: BrowserHarness;
let script: string;

beforeAll(async () => {
  harness = await startBrowserHarness();
  script = await bundleForPage('../bench/cad_view_floor_page.ts', 'CadFloor');
}, 120_000);

afterAll(async () => {
  await harness?.close();
});

const summary = (name: string, results: { ms: number; heapMb: number }[]) =>
  `${name} ${median(results.map((r) => r.ms)).toFixed(0)} ms, heap ${median(results.map((r) => r.heapMb)).toFixed(0)} MB`;

test('generated DXF: open to the painted drawing against dxf-viewer’s Load alone', async () => {
  const dxf = drawing(megabytes * 1_000_000);
  const workerUrl = renderWorkerUrl();
  const ours = [];
  const throughWorker = [];
  const onPage = [];
  const bare = [];
  for (let run = 0; run < runs; run++) {
    ours.push(await application(harness, dxf));
    throughWorker.push(await floor(harness, script, dxf, { fonts: [CAD_FONT], workerUrl }));
    onPage.push(await floor(harness, script, dxf, { fonts: [CAD_FONT], workerUrl: null }));
    bare.push(await floor(harness, script, dxf, { fonts: null, workerUrl: null }));
  }
  const ratio = median(ours.map((r) => r.ms)) / median(throughWorker.map((r) => r.ms));
  const late = ours.filter((r) => r.ms > LOAD_LIMIT_MS).length;
  console.log(
    `${(dxf.length / 1e6).toFixed(0)} MB DXF: ${summary('view', ours)} (${late} of ${runs} past the load limit); ${summary('floor with the CAD font in the render worker', throughWorker)} (ratio ${ratio.toFixed(2)}); ` +
      `${summary('floor with the CAD font on the page', onPage)}; ${summary('floor without fonts', bare)}`,
  );
});

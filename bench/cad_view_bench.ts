// The CAD view against its floor, in Debian's Chromium (see web/test/browser/bench.config.ts for
// how to run it), median of TIRU_BENCH_RUNS (3): a generated 30 MB DXF of lines and texts, open
// to ready in the application, against dxf-viewer's own Load alone in a bare page, once without
// fonts (texts are then not drawn) and once with the view's CAD font; time and the JavaScript
// heap after a garbage collection. TIRU_BENCH_CAD_MB sets the drawing's size.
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

async function application(harness: BrowserHarness, bytes: Buffer): Promise<{ ms: number; heapMb: number }> {
  const { page } = await harness.openPage('/', { storage: { 'velt.lang': 'en' } });
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.locator('[data-tiru-topbar]').waitFor();
  await serve(page, `**/__fake_asset/${encodeURIComponent('/bench/big.dxf')}**`, bytes);
  await writeFakeFiles(page, { '/bench/big.dxf': Buffer.from('placeholder') });
  const start = Date.now();
  await handOver(page, '/bench/big.dxf');
  const view = page.locator('[data-tiru-view="CadView"]');
  const ready = view.getByRole('button', { name: 'Show whole drawing' });
  await ready.or(view.getByRole('alert')).first().waitFor({ timeout: 600_000 });
  const ms = Date.now() - start;
  if (!(await ready.count())) throw new Error(`the drawing failed: ${await view.getByRole('alert').textContent()}`);
  const heap = await heapMb(page);
  await page.close();
  return { ms, heapMb: heap };
}

async function floor(harness: BrowserHarness, script: string, bytes: Buffer, fonts: string[] | null): Promise<{ ms: number; heapMb: number }> {
  const { page } = await harness.openPage('/');
  await page.setViewportSize({ width: 1280, height: 800 });
  await serve(page, '**/bench-data/drawing', bytes);
  await page.addScriptTag({ content: script });
  const ms = await page.evaluate(async (fontUrls) => {
    document.body.innerHTML = '<div id="floor" style="width:100vw;height:100vh"></div>';
    const start = performance.now();
    const floors = (window as unknown as { CadFloor: { bareDxfViewer(url: string, parent: HTMLElement, fonts: string[] | null): Promise<void> } }).CadFloor;
    await floors.bareDxfViewer('/bench-data/drawing', document.getElementById('floor')!, fontUrls);
    return performance.now() - start;
  }, fonts);
  const heap = await heapMb(page);
  await page.close();
  return { ms, heapMb: heap };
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

test('generated DXF: open to ready against dxf-viewer’s Load alone', async () => {
  const dxf = drawing(megabytes * 1_000_000);
  const ours = [];
  const withFont = [];
  const bare = [];
  for (let run = 0; run < runs; run++) {
    ours.push(await application(harness, dxf));
    withFont.push(await floor(harness, script, dxf, [CAD_FONT]));
    bare.push(await floor(harness, script, dxf, null));
  }
  console.log(
    `${(dxf.length / 1e6).toFixed(0)} MB DXF: ${summary('view', ours)}; ${summary('floor with the CAD font', withFont)}; ${summary('floor without fonts', bare)}`,
  );
});

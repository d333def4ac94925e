// The PDF view on a generated 1,000-page PDF in Debian's Chromium (fake bridge): time from the
// hand-over to the first drawn page, then the peak memory of drawn canvases and the page's peak
// heap while scrolling to the end. The floor is pdf.js alone, through the shared set-up, opening
// the same bytes and drawing page 1 (getDocument plus render).
// Run: cd web && npm run build && npx vitest run --config test/browser/bench.config.ts bench/pdf_view_bench.ts
import type { CDPSession } from 'playwright-core';
import { useBundledHarness } from '../web/test/support/reader_bundle_setup.ts';
import { numberedPagesPdf } from '../web/test/support/pdf_files.ts';
import { median } from './page_bench_fixtures.ts';

const PAGES = Number(process.env.TIRU_BENCH_PAGES ?? 1000);
const runs = Number(process.env.TIRU_BENCH_RUNS ?? 3);
const BUNDLE = '/__pdf/';
const pdf = numberedPagesPdf(PAGES);
const base64 = Buffer.from(pdf).toString('base64');

const bundle = useBundledHarness('pdf-view-bench', { pdf_entry: 'test/pdf_entry.ts' }, BUNDLE);

const heapMb = async (session: CDPSession) => (await session.send('Runtime.getHeapUsage')).usedSize / 1024 / 1024;

async function viewRun(): Promise<{ readyMs: number; canvasMb: number; heapMb: number }> {
  const { page } = await bundle.harness.openPage('/', { storage: { 'velt.lang': 'en' } });
  await page.locator('[data-tiru-topbar]').waitFor();
  const session = await page.context().newCDPSession(page);
  const readyMs = await page.evaluate(async (base64) => {
    const bridge = window.__TIRU_FAKE_BRIDGE__!;
    bridge.core.fs.makeDirs('/bench');
    bridge.core.fs.writeFile('/bench/long.pdf', Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
    const start = performance.now();
    bridge.handOverFiles(['/bench/long.pdf']);
    while (!document.querySelector('.pdf-page canvas')) await new Promise((resolve) => setTimeout(resolve, 5));
    return performance.now() - start;
  }, base64);
  await page.waitForFunction((pages) => document.querySelectorAll('.pdf-page').length === pages, PAGES, { timeout: 600_000 });
  let peakHeap = await heapMb(session);
  let scrolling = true;
  const sampler = (async () => {
    while (scrolling) {
      peakHeap = Math.max(peakHeap, await heapMb(session).catch(() => 0));
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  })();
  const canvasMb = await page.evaluate(async () => {
    const scroller = document.querySelector<HTMLElement>('.pdf-view')!;
    let peak = 0;
    const sample = () => {
      const bytes = [...scroller.querySelectorAll('canvas')].reduce((sum, canvas) => sum + canvas.width * canvas.height * 4, 0);
      peak = Math.max(peak, bytes);
    };
    const observer = new MutationObserver(sample);
    observer.observe(scroller, { childList: true, subtree: true });
    for (let step = 0; step <= 100; step++) {
      scroller.scrollTop = (scroller.scrollHeight * step) / 100;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    await new Promise((resolve) => setTimeout(resolve, 2000));
    observer.disconnect();
    return peak / 1024 / 1024;
  });
  scrolling = false;
  await sampler;
  await session.detach();
  await page.close();
  return { readyMs, canvasMb, heapMb: peakHeap };
}

async function floorRun(): Promise<number> {
  const page = await bundle.openWithEntry('pdf_entry', 'pdf');
  const ms = await page.evaluate(async (base64) => {
    const services = (window as unknown as { pdf: typeof import('../web/test/pdf_entry.ts') }).pdf;
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const start = performance.now();
    const opened = await services.openPdf({ bytes });
    const first = await opened.document.getPage(1);
    const viewport = first.getViewport({ scale: 2 });
    const canvas = document.createElement('canvas');
    canvas.width = Math.ceil(viewport.width);
    canvas.height = Math.ceil(viewport.height);
    await first.render({ canvas, canvasContext: canvas.getContext('2d')!, viewport }).promise;
    const took = performance.now() - start;
    await opened.close();
    return took;
  }, base64);
  await page.close();
  return ms;
}

test(`a ${PAGES}-page PDF in the view against pdf.js drawing page 1`, { timeout: 3_600_000 }, async () => {
  const floors: number[] = [];
  const views: Array<{ readyMs: number; canvasMb: number; heapMb: number }> = [];
  for (let run = 0; run < runs; run++) {
    floors.push(await floorRun());
    views.push(await viewRun());
  }
  const pick = (key: 'readyMs' | 'canvasMb' | 'heapMb') => median(views.map((view) => view[key]));
  console.log(`floor, pdf.js opening and drawing page 1: median ${median(floors).toFixed(0)} ms (runs: ${floors.map((ms) => ms.toFixed(0)).join(', ')})`);
  console.log(
    `view: first page drawn after ${pick('readyMs').toFixed(0)} ms, peak canvas memory ${pick('canvasMb').toFixed(1)} MB, peak heap ${pick('heapMb').toFixed(1)} MB while scrolling to the end`,
  );
});

// The PowerPoint view against pptx-preview's own preview() on the same bytes, in Debian's
// Chromium (see web/test/browser/bench.config.ts for how to run it):
// - a deck of 100 slides made with pptxgenjs, one distinct picture on each;
// - time from the open to the view's ready state, and the JavaScript heap it added;
// - the floor: init + preview() into a bare page; then the share of the sanitiser, timed on its
//   own on the same deck, and of the fixed 800 ms wait for late drawing.
import type { Page } from 'playwright-core';
import { SETTLE_MS } from '../web/src/views/pptx/pptx_open.ts';
import { startBrowserHarness } from '../web/test/browser/browser_harness.ts';
import { bundleForPage } from '../web/test/page_bundle.ts';
import { deck } from '../web/test/support/pptx_files.ts';
import { quartersPng } from '../web/test/support/quarters_png.ts';
import { heapMb, median, timeViewOpen } from './page_bench_fixtures.ts';

const runs = Number(process.env.TIRU_BENCH_RUNS ?? 3);
const SLIDES = 100;

function bigDeck(): Promise<Uint8Array> {
  const slides = Array.from({ length: SLIDES }, (_, i) => (slide: Parameters<Parameters<typeof deck>[0]>[0]) => {
    slide.addText(`Slide ${i + 1}: the quick brown fox jumps over the lazy dog`, { x: 0.5, y: 0.3, w: 9, h: 0.8 });
    const picture = Buffer.from(quartersPng(64 + i, 48)).toString('base64');
    slide.addImage({ data: `image/png;base64,${picture}`, x: 1, y: 1.5, w: 4, h: 3 });
  });
  return deck(...slides);
}

async function serve(page: Page, bytes: Uint8Array): Promise<void> {
  await page.route('**/bench-data/big.pptx', (route) => route.fulfill({ status: 200, body: Buffer.from(bytes) }));
}

test('PowerPoint view against pptx-preview alone', async () => {
  const bytes = await bigDeck();
  const floorScript = await bundleForPage('../bench/pptx_preview_floor.ts', 'PptxFloor');
  const harness = await startBrowserHarness();
  const samples: Record<string, number[]> = { view: [], viewHeap: [], floor: [], floorHeap: [], sanitiser: [] };
  try {
    for (let run = 0; run < runs; run++) {
      const { page, ms, heapMb: viewHeap } = await timeViewOpen(harness, bytes, 'big.pptx', { selector: '[data-tiru-view="PptxView"]', stateAttribute: 'data-tiru-pptx-state', done: null });
      samples.view!.push(ms);
      samples.viewHeap!.push(viewHeap);
      await page.close();

      const { page: floor, errors } = await harness.openPage('/');
      await serve(floor, bytes);
      await floor.addScriptTag({ content: floorScript });
      if (errors.length > 0) throw new Error(`the floor page failed: ${errors.join('; ')}`);
      const floorBefore = await heapMb(floor);
      const timed = await floor.evaluate(async () => {
        const api = (window as unknown as { PptxFloor: { init: Function; sanitisePackage: Function; convertMetafilesHere: Function } }).PptxFloor;
        const data = new Uint8Array(await (await fetch('/bench-data/big.pptx')).arrayBuffer());
        document.body.replaceChildren();
        const host = document.createElement('div');
        document.body.append(host);
        let start = performance.now();
        // pptx-preview finds no slides in pptxgenjs's own package: it draws the sanitised one, as the view does.
        const { bytes: drawable } = await api.sanitisePackage(data, async (metafiles: unknown) => api.convertMetafilesHere(metafiles));
        const sanitiser = performance.now() - start;
        start = performance.now();
        await api.init(host, { width: 960, height: 540, mode: 'list' }).preview(drawable.slice().buffer);
        const preview = performance.now() - start;
        if (!host.querySelector('.pptx-preview-slide-wrapper')) throw new Error('the floor drew no slide');
        return { preview, sanitiser };
      });
      samples.floorHeap!.push((await heapMb(floor)) - floorBefore);
      samples.floor!.push(timed.preview);
      samples.sanitiser!.push(timed.sanitiser);
      await floor.close();
    }
  } finally {
    await harness.close();
  }
  const m = (key: string) => median(samples[key]!);
  console.log(
    [
      `PowerPoint view, ${(bytes.length / 1e6).toFixed(1)} MB deck, ${SLIDES} slides with a picture each (median of ${runs}):`,
      `  view to ready: ${m('view').toFixed(0)} ms, heap +${m('viewHeap').toFixed(1)} MB`,
      `  floor, preview(): ${m('floor').toFixed(0)} ms, heap +${m('floorHeap').toFixed(1)} MB (ratio ${(m('view') / m('floor')).toFixed(2)})`,
      `  sanitiser: ${m('sanitiser').toFixed(0)} ms (${((100 * m('sanitiser')) / m('view')).toFixed(0)} % of the view's time)`,
      `  fixed wait: ${SETTLE_MS} ms (${((100 * SETTLE_MS) / m('view')).toFixed(0)} % of the view's time)`,
    ].join('\n'),
  );
});

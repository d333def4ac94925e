// The text and effect repair passes against pptx-preview's own drawing, in Debian's Chromium
// (see web/test/browser/bench.config.ts for how to run it):
// - a deck of 100 slides made with pptxgenjs, 30 formatted runs in 10 numbered paragraphs and a
//   shadowed shape on each (3,000 runs);
// - the floor: init + preview() into a bare page; then both passes, then both again (a no-op).
import { startBrowserHarness } from '../web/test/browser/browser_harness.ts';
import { bundleForPage } from '../web/test/page_bundle.ts';
import { deck } from '../web/test/support/pptx_files.ts';
import { median } from './page_bench_fixtures.ts';

const runs = Number(process.env.TIRU_BENCH_RUNS ?? 3);
const SLIDES = 100;
const PARAGRAPHS = 10;
const RUNS_PER_PARAGRAPH = 3;

function formattedDeck(): Promise<Uint8Array> {
  const slides = Array.from({ length: SLIDES }, (_, s) => (slide: Parameters<Parameters<typeof deck>[0]>[0]) => {
    const runs = Array.from({ length: PARAGRAPHS * RUNS_PER_PARAGRAPH }, (_, r) => ({
      text: `run ${s}.${r} `,
      options: {
        bold: r % 3 === 0,
        color: r % 3 === 1 ? 'C00000' : '1F3864',
        charSpacing: r % 3 === 2 ? 2 : undefined,
        fontFace: r % 2 === 0 ? 'Calibri' : 'Arial',
        bullet: r % RUNS_PER_PARAGRAPH === 0 ? { type: 'number' as const } : undefined,
        breakLine: r % RUNS_PER_PARAGRAPH === RUNS_PER_PARAGRAPH - 1,
      },
    }));
    slide.addText(runs, { x: 0.5, y: 0.3, w: 6, h: 5, fontSize: 12, lineSpacing: 16, paraSpaceBefore: 4 });
    slide.addShape('rect', { x: 7, y: 1, w: 2, h: 1, fill: { color: '4472C4' }, shadow: { type: 'outer', angle: 45, blur: 3, offset: 5, color: '000000', opacity: 0.5 } });
  });
  return deck(...slides);
}

test('text and effect repairs against pptx-preview alone', async () => {
  const bytes = await formattedDeck();
  const script = await bundleForPage('test/support/pptx_repairs_page.ts', 'PptxRepairs');
  const harness = await startBrowserHarness();
  const samples: Record<string, number[]> = { floor: [], passes: [], again: [] };
  let counters: unknown = null;
  try {
    for (let run = 0; run < runs; run++) {
      const { page, errors } = await harness.openPage('/');
      await page.route('**/bench-data/repairs.pptx', (route) => route.fulfill({ status: 200, body: Buffer.from(bytes) }));
      await page.addScriptTag({ content: script });
      if (errors.length > 0) throw new Error(`the bench page failed: ${errors.join('; ')}`);
      const timed = await page.evaluate(async () => {
        type Api = { init: Function; repairText: Function; repairEffects: Function; sanitisePackage: Function; convertMetafilesHere: Function };
        const api = (window as unknown as { PptxRepairs: Api }).PptxRepairs;
        const fetched = new Uint8Array(await (await fetch('/bench-data/repairs.pptx')).arrayBuffer());
        // The view draws the sanitised package; pptx-preview finds no slides in pptxgenjs's own.
        const { bytes: data } = await api.sanitisePackage(fetched, async (metafiles: unknown) => api.convertMetafilesHere(metafiles));
        document.body.replaceChildren();
        const host = document.createElement('div');
        document.body.append(host);
        const previewer = api.init(host, { width: 960, height: 540, mode: 'list' });
        let start = performance.now();
        await previewer.preview(data.slice().buffer);
        const floor = performance.now() - start;
        start = performance.now();
        const text = api.repairText(host, previewer.pptx, []);
        const effects = api.repairEffects(host, previewer.pptx);
        const passes = performance.now() - start;
        const before = host.innerHTML;
        start = performance.now();
        api.repairText(host, previewer.pptx, []);
        api.repairEffects(host, previewer.pptx);
        const again = performance.now() - start;
        if (host.innerHTML !== before) throw new Error('the second run changed the drawing');
        return { floor, passes, again, counters: { text, effects, slides: host.querySelectorAll('.pptx-preview-slide-wrapper').length } };
      });
      samples.floor!.push(timed.floor);
      samples.passes!.push(timed.passes);
      samples.again!.push(timed.again);
      counters = timed.counters;
      await page.close();
    }
  } finally {
    await harness.close();
  }
  const m = (key: string) => median(samples[key]!);
  console.log(
    [
      `PPTX repairs, ${SLIDES} slides, ${SLIDES * PARAGRAPHS * RUNS_PER_PARAGRAPH} runs (median of ${runs}):`,
      `  floor, preview(): ${m('floor').toFixed(0)} ms`,
      `  both passes: ${m('passes').toFixed(0)} ms (${((100 * m('passes')) / m('floor')).toFixed(0)} % added to the drawing)`,
      `  second, no-op run: ${m('again').toFixed(0)} ms`,
      `  counters: ${JSON.stringify(counters)}`,
    ].join('\n'),
  );
});

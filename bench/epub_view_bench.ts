// The EPUB view against JSZip inflating every member alone, in Debian's Chromium (see
// web/test/browser/bench.config.ts for how to run it):
// - a generated 2,000-chapter book of about 40 MB with 200 pictures;
// - time from the open until the view hands its one document to its frame, then the next paint,
//   and the JavaScript heap it added;
// - the floor: JSZip's loadAsync and every member inflated, in a bare page.
import { startBrowserHarness } from '../web/test/browser/browser_harness.ts';
import { bundleForPage } from '../web/test/page_bundle.ts';
import { makeEpub } from '../web/test/support/epub_files.ts';
import { noise } from '../web/test/support/noise_bytes.ts';
import { heapMb, median, timeViewOpen } from './page_bench_fixtures.ts';

const runs = Number(process.env.TIRU_BENCH_RUNS ?? 3);
const CHAPTERS = 2_000;
const PICTURE_EVERY = 10;
// Pictures do not pack: 200 of them make up most of the 40 MB.
const PICTURE_BYTES = 195 * 1024;

async function generatedBook(): Promise<Uint8Array> {
  const files: Record<string, Uint8Array> = {};
  const chapters = Array.from({ length: CHAPTERS }, (_, i) => {
    const image = i % PICTURE_EVERY === 0 ? `<img src="../Images/p${i}.png"/>` : '';
    if (image) {
      const bytes = noise(PICTURE_BYTES, i + 1);
      bytes.set([0x89, 0x50, 0x4e, 0x47]);
      files[`OEBPS/Images/p${i}.png`] = bytes;
    }
    const text = Array.from({ length: 40 }, (_, p) => `<p>Chapter ${i}, paragraph ${p}: ${'words of the book '.repeat(12)}${i * p}</p>`).join('');
    return { path: `OEBPS/Text/ch${i}.xhtml`, body: `<h1>Chapter ${i}</h1>${image}${text}` };
  });
  return makeEpub({ chapters, files });
}

test('EPUB view of a 40 MB book against JSZip inflating every member', async () => {
  const bytes = await generatedBook();
  const floorScript = await bundleForPage('../bench/epub_floor_page.ts', 'EpubFloor');
  const harness = await startBrowserHarness();
  const samples: Record<string, number[]> = { view: [], viewHeap: [], floor: [], floorHeap: [] };
  try {
    for (let run = 0; run < runs; run++) {
      const { page, ms, heapMb: viewHeap } = await timeViewOpen(harness, bytes, 'big.epub', { selector: '.tiru-epub-frame, .tiru-epub-failed' });
      if ((await page.locator('.tiru-epub-failed').count()) > 0) throw new Error(await page.locator('.tiru-epub-failed').innerText());
      samples.view!.push(ms);
      samples.viewHeap!.push(viewHeap);
      await page.close();

      const floor = (await harness.openPage('/')).page;
      await floor.route('**/bench-data/big.epub', (route) => route.fulfill({ status: 200, body: Buffer.from(bytes) }));
      await floor.addScriptTag({ content: floorScript });
      const floorBefore = await heapMb(floor);
      samples.floor!.push(
        await floor.evaluate(async () => {
          const api = (window as unknown as { EpubFloor: { inflateEveryMember: (bytes: Uint8Array) => Promise<number> } }).EpubFloor;
          const data = new Uint8Array(await (await fetch('/bench-data/big.epub')).arrayBuffer());
          const start = performance.now();
          await api.inflateEveryMember(data);
          return performance.now() - start;
        }),
      );
      samples.floorHeap!.push((await heapMb(floor)) - floorBefore);
      await floor.close();
      console.log(`run ${run + 1}: view ${samples.view!.at(-1)!.toFixed(0)} ms, floor ${samples.floor!.at(-1)!.toFixed(0)} ms`);
    }
  } finally {
    await harness.close();
  }
  const m = (key: string) => median(samples[key]!);
  console.log(
    [
      `EPUB view, ${(bytes.length / 1e6).toFixed(1)} MB book, ${CHAPTERS} chapters (median of ${runs}):`,
      `  view to its document: ${m('view').toFixed(0)} ms, heap +${m('viewHeap').toFixed(1)} MB`,
      `  floor, JSZip inflating every member: ${m('floor').toFixed(0)} ms, heap +${m('floorHeap').toFixed(1)} MB (ratio ${(m('view') / m('floor')).toFixed(2)})`,
    ].join('\n'),
  );
});

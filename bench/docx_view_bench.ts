// The Word view against docx-preview's own renderAsync on the same bytes, in Debian's Chromium
// (see web/test/browser/bench.config.ts for how to run it):
// - a generated .docx of about 400 pages with 200 pictures;
// - time from the open to the view's ready state, and the JavaScript heap it added;
// - the floor: renderAsync into a bare page; then the share of the ZIP guard and of the
//   pagination, each timed on its own on the same document.
import type { Page } from 'playwright-core';
import { startBrowserHarness } from '../web/test/browser/browser_harness.ts';
import { bundleForPage } from '../web/test/page_bundle.ts';
import { docx, paragraph } from '../web/test/support/docx_files.ts';
import { heapMb, median, timeViewOpen } from './page_bench_fixtures.ts';

const runs = Number(process.env.TIRU_BENCH_RUNS ?? 3);
const PAGES = 400;
const PICTURES = 200;

// A 1 × 1 PNG, different per picture so that none is shared.
function png(seed: number): Uint8Array {
  const base = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');
  return Uint8Array.from([...base, ...Buffer.from(`seed${seed}`)]);
}

function picture(id: string): string {
  return `<w:p><w:r><w:drawing><wp:inline><wp:extent cx="1270000" cy="952500"/><wp:docPr id="1" name="p"/>
<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic><pic:nvPicPr><pic:cNvPr id="1" name="p"/><pic:cNvPicPr/></pic:nvPicPr>
<pic:blipFill><a:blip r:embed="${id}"/></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1270000" cy="952500"/></a:xfrm><a:prstGeom prst="rect"/></pic:spPr></pic:pic>
</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>`;
}

function bigDocument(): Uint8Array {
  const body: string[] = [];
  const relationships: Record<string, [string, string]> = {};
  const members: Record<string, Uint8Array> = {};
  const paragraphs = PAGES * 38;
  for (let i = 0; i < paragraphs; i++) {
    body.push(paragraph(`Paragraph ${i}: the quick brown fox jumps over the lazy dog, again and again.`));
    if (i % Math.floor(paragraphs / PICTURES) === 0 && Object.keys(members).length < PICTURES) {
      const n = Object.keys(members).length + 1;
      relationships[`rIdP${n}`] = ['image', `media/image${n}.png`];
      members[`word/media/image${n}.png`] = png(n);
      body.push(picture(`rIdP${n}`));
    }
  }
  return docx({ body: body.join(''), relationships, members });
}

async function serve(page: Page, bytes: Uint8Array): Promise<void> {
  await page.route('**/bench-data/big.docx', (route) => route.fulfill({ status: 200, body: Buffer.from(bytes) }));
}

test('Word view against docx-preview alone', async () => {
  const bytes = bigDocument();
  const floorScript = await bundleForPage('../bench/docx_preview_floor.ts', 'DocxFloor');
  const harness = await startBrowserHarness();
  const samples: Record<string, number[]> = { view: [], viewHeap: [], floor: [], floorHeap: [], guard: [], pagination: [], pages: [] };
  try {
    for (let run = 0; run < runs; run++) {
      const { page, ms, heapMb: viewHeap } = await timeViewOpen(harness, bytes, 'big.docx', { selector: '[data-tiru-view="DocxView"]', stateAttribute: 'data-tiru-docx-state', done: ['rendered', 'failed'] });
      samples.view!.push(ms);
      samples.viewHeap!.push(viewHeap);
      samples.pages!.push(await page.locator('section.docx').count());
      await page.close();

      const floor = (await harness.openPage('/')).page;
      await serve(floor, bytes);
      await floor.addScriptTag({ content: floorScript });
      const floorBefore = await heapMb(floor);
      const timed = await floor.evaluate(async () => {
        const api = (window as unknown as { DocxFloor: { renderAsync: Function; paginate: Function; guardOfficePackage: Function } }).DocxFloor;
        const data = new Uint8Array(await (await fetch('/bench-data/big.docx')).arrayBuffer());
        document.body.replaceChildren();
        const host = document.createElement('div');
        document.body.append(host);
        let start = performance.now();
        await api.renderAsync(data, host);
        const render = performance.now() - start;
        start = performance.now();
        api.guardOfficePackage(data);
        const guard = performance.now() - start;
        start = performance.now();
        api.paginate(host);
        return { render, guard, pagination: performance.now() - start };
      });
      samples.floorHeap!.push((await heapMb(floor)) - floorBefore);
      samples.floor!.push(timed.render);
      samples.guard!.push(timed.guard);
      samples.pagination!.push(timed.pagination);
      await floor.close();
    }
  } finally {
    await harness.close();
  }
  const m = (key: string) => median(samples[key]!);
  console.log(
    [
      `Word view, ${(bytes.length / 1e6).toFixed(1)} MB package, ${PICTURES} pictures, ${m('pages')} pages shown (median of ${runs}):`,
      `  view to ready: ${m('view').toFixed(0)} ms, heap +${m('viewHeap').toFixed(1)} MB`,
      `  floor, renderAsync: ${m('floor').toFixed(0)} ms, heap +${m('floorHeap').toFixed(1)} MB (ratio ${(m('view') / m('floor')).toFixed(2)})`,
      `  ZIP guard: ${m('guard').toFixed(0)} ms (${((100 * m('guard')) / m('view')).toFixed(0)} % of the view's time)`,
      `  pagination: ${m('pagination').toFixed(0)} ms (${((100 * m('pagination')) / m('view')).toFixed(0)} % of the view's time)`,
    ].join('\n'),
  );
});

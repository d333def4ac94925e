// The PDF services that draw pages, in Debian's Chromium as the build ships them: pdfToPngZip
// of a generated 50-page PDF and markdownToPdf of a Markdown document of about 40 A4 pages.
// Time and the page's peak heap per run (sampled every 50 ms).
// Run: cd web && npm run build && npx vitest run --config test/browser/bench.config.ts bench/pdf_building_bench.ts
import type { Page } from 'playwright-core';
import { useBundledHarness } from '../web/test/support/reader_bundle_setup.ts';
import { reportlabPdf } from '../web/test/support/pdf_files.ts';
import { median } from './page_bench_fixtures.ts';

const BUNDLE = '/__pdf/';
const runs = Number(process.env.TIRU_BENCH_RUNS ?? 3);

const pdf = reportlabPdf(`
for n in range(1, 51):
    c.setFont('Helvetica-Bold', 20)
    c.drawString(72, 780, 'Chapter %d' % n)
    c.setFont('Helvetica', 11)
    for line in range(45):
        c.drawString(72, 750 - line * 15, 'Line %d of page %d with some ordinary words to draw.' % (line, n))
    c.rect(72, 60, 450, 20, fill=1)
    c.showPage()
`);

// About 40 A4 pages: headings, paragraphs, a list and a table per section.
const markdown = Array.from(
  { length: 40 },
  (_, i) => `## Section ${i + 1}

${'A paragraph of ordinary body text that fills the line and wraps onto the next one. '.repeat(6)}

- first point of section ${i + 1}
- second point, with **bold** and *italic* words

| item | amount |
| ---- | -----: |
| one  | ${i * 3} |
| two  | ${i * 7} |

${'Another paragraph to bring the section near the length of one page. '.repeat(8)}
`,
).join('\n');

const bundle = useBundledHarness('pdf-bench', { pdf_entry: 'test/pdf_entry.ts' }, BUNDLE);

const servicesPage = (): Promise<Page> => bundle.openWithEntry('pdf_entry', 'pdf');

// Runs `work` in a fresh page `runs` times; time in ms and peak heap in MB, both as medians.
async function measure(name: string, work: (page: Page) => Promise<number>): Promise<void> {
  const times: number[] = [];
  const peaks: number[] = [];
  let output = 0;
  for (let run = 0; run < runs; run++) {
    const page = await servicesPage();
    const session = await page.context().newCDPSession(page);
    await session.send('HeapProfiler.collectGarbage');
    let peak = (await session.send('Runtime.getHeapUsage')).usedSize;
    let sampling = true;
    const sampler = (async () => {
      while (sampling) {
        peak = Math.max(peak, (await session.send('Runtime.getHeapUsage').catch(() => ({ usedSize: 0 }))).usedSize);
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
    })();
    const start = performance.now();
    output = await work(page);
    times.push(performance.now() - start);
    sampling = false;
    await sampler;
    peaks.push(peak / 1024 / 1024);
    await session.detach();
    await page.close();
  }
  console.log(`${name}: median ${median(times).toFixed(0)} ms, peak heap ${median(peaks).toFixed(1)} MB, output ${(output / 1024 / 1024).toFixed(1)} MB (runs: ${times.map((ms) => ms.toFixed(0)).join(', ')} ms)`);
}

test('pdfToPngZip of 50 pages and markdownToPdf of about 40 pages', { timeout: 1_800_000 }, async () => {
  const base64 = Buffer.from(pdf).toString('base64');
  await measure('pdfToPngZip, 50 pages', (page) =>
    page.evaluate(async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      return (await (window as unknown as { pdf: { pdfToPngZip(source: { bytes: Uint8Array }): Promise<Uint8Array> } }).pdf.pdfToPngZip({ bytes })).length;
    }, base64),
  );
  await measure('markdownToPdf, about 40 pages', (page) =>
    page.evaluate(async (markdown) => (await (window as unknown as { pdf: { markdownToPdf(text: string): Promise<Uint8Array> } }).pdf.markdownToPdf(markdown)).length, markdown),
  );
});

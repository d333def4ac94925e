// A PDF's text as plain text (pdfToText's work on an open document: text items, lines, the body
// size, blocks) over a generated 300-page PDF, against the floor of pdf.js's own getTextContent
// loop over the same pages. Node's pdf.js build; time and peak heap per run.
// Run: cd web && npx vitest run --config vitest.pdf_bench.config.ts
import { documentText } from '../web/src/workers/pdf/pdf_text_export.ts';
import { reportlabPdf } from '../web/test/support/pdf_files.ts';
import { openInNode } from '../web/test/support/node_pdfjs.ts';

const PAGES = Number(process.env.TIRU_BENCH_PAGES ?? 300);
const runs = Number(process.env.TIRU_BENCH_RUNS ?? 3);

const pdf = reportlabPdf(`
for n in range(1, ${PAGES + 1}):
    c.setFont('Helvetica-Bold', 20)
    c.drawString(72, 780, 'Chapter %d' % n)
    c.setFont('Helvetica', 11)
    for line in range(45):
        c.drawString(72, 750 - line * 15, 'Line %d of page %d with some ordinary words to read back.' % (line, n))
    c.showPage()
`);

async function measure(name: string, work: () => Promise<unknown>): Promise<void> {
  for (let run = 1; run <= runs; run++) {
    (globalThis as { gc?: () => void }).gc?.();
    let peak = process.memoryUsage().heapUsed;
    const sampler = setInterval(() => (peak = Math.max(peak, process.memoryUsage().heapUsed)), 20);
    const start = performance.now();
    await work();
    const ms = performance.now() - start;
    clearInterval(sampler);
    console.log(`${name} run ${run}: ${ms.toFixed(0)} ms, peak heap ${(peak / 1024 / 1024).toFixed(0)} MB`);
  }
}

test(`text of a ${PAGES}-page PDF`, async () => {
  await measure('floor: getTextContent loop', async () => {
    const document = await openInNode(pdf);
    for (let n = 1; n <= document.numPages; n++) await (await document.getPage(n)).getTextContent();
    await document.destroy();
  });
  await measure('pdfToText', async () => {
    const document = await openInNode(pdf);
    await documentText(document, 'text');
    await document.destroy();
  });
});

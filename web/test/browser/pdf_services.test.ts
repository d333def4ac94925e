import { unzipSync, strFromU8 } from 'fflate';
import type { Page } from 'playwright-core';
import { expect, test } from 'vitest';
import { encryptedPdf, linesPdf, numberedPagesPdf, pdfInfo, qpdfCheck } from '../support/pdf_files';
import { useBundledHarness } from '../support/reader_bundle_setup';

// The PDF services as the build ships them (pdf.js and its worker as chunks of their own),
// with their data files served from dist/pdfjs/ as the program embeds them.
const BUNDLE = '/__pdf/';

type Services = typeof import('../pdf_entry.ts');
declare global {
  interface Window {
    pdf: Services;
    __hit?: string[];
  }
}

const bundle = useBundledHarness('pdf-services', { pdf_entry: 'test/pdf_entry.ts' }, BUNDLE);

const servicesPage = (): Promise<Page> => bundle.openWithEntry('pdf_entry', 'pdf');

const toBase64 = (bytes: Uint8Array) => Buffer.from(bytes).toString('base64');
const fromBase64 = (text: string) => new Uint8Array(Buffer.from(text, 'base64'));

// Runs one service on bytes in the page; PDFs and ZIPs come back as base64, failures as "error: ...".
async function run(page: Page, service: 'pdfToText' | 'pdfToMarkdown' | 'pdfToPngZip', pdf: Uint8Array): Promise<string> {
  return page.evaluate(
    async ([service, base64]) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      try {
        const answer = await window.pdf[service]({ bytes });
        if (typeof answer === 'string') return answer;
        let text = '';
        for (const byte of answer) text += String.fromCharCode(byte);
        return btoa(text);
      } catch (error) {
        return `error: ${(error as Error).message}`;
      }
    },
    [service, toBase64(pdf)] as const,
  );
}

test('a CJK document with a packed character map and standard fonts gives its text', async () => {
  const page = await servicesPage();
  const pdf = linesPdf([[[24, 'Annual Report'], [12, '中文第一行，中文第二行'], [12, '中文第三行']]]);
  expect(await run(page, 'pdfToMarkdown', pdf)).toBe('# Annual Report\n\n中文第一行，中文第二行中文第三行\n');
  expect(bundle.harness.refusedRequests).toEqual([]);
});

test('a 120-page PDF gives page-01.png to page-50.png and a note naming 120 and 50', { timeout: 120_000 }, async () => {
  const page = await servicesPage();
  const files = unzipSync(fromBase64(await run(page, 'pdfToPngZip', numberedPagesPdf(120))));
  const names = Object.keys(files);
  expect(names.filter((name) => name.endsWith('.png'))).toEqual(Array.from({ length: 50 }, (_, i) => `page-${String(i + 1).padStart(2, '0')}.png`));
  expect(strFromU8(files['README.txt']!)).toContain('共 120 页');
  expect(strFromU8(files['README.txt']!)).toContain('前 50 页');
  // An A4 page at scale 2, as PNG.
  const png = files['page-01.png']!;
  expect([...png.subarray(1, 4)].map((c) => String.fromCharCode(c)).join('')).toBe('PNG');
  expect(new DataView(png.buffer, png.byteOffset).getUint32(16)).toBe(Math.ceil(595.2756 * 2));
});

test.each([
  ['a truncated file', (pdf: Uint8Array) => pdf.subarray(0, 200), /not a PDF or is damaged/],
  ['an empty file', () => new Uint8Array(0), /The PDF file is empty/],
  ['a PNG', () => new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0]), /not a PDF or is damaged/],
  ['an encrypted file', (pdf: Uint8Array) => encryptedPdf(pdf, 'secret'), /^error: The PDF is password-protected$/],
])('%s gives a clear error', async (_name, damage, message) => {
  const page = await servicesPage();
  expect(await run(page, 'pdfToText', damage(linesPdf([[[12, 'Some text']]])))).toMatch(message);
});

test('an unknown character map is unavailable; nothing is fetched from outside', async () => {
  const page = await servicesPage();
  const answer = await page.evaluate(() =>
    new window.pdf.PdfResourceFactory().fetch({ kind: 'cMapUrl', filename: 'Nope-H.bcmap' }).then(
      () => 'served',
      (error: Error) => error.message,
    ),
  );
  expect(answer).toBe('PDF resource unavailable: cMapUrl/Nope-H.bcmap');
});

test('the harness refuses any request that leaves 127.0.0.1', async () => {
  const page = await servicesPage();
  const answer = await page.evaluate(() => fetch('http://192.0.2.1/x').then(() => 'answered', () => 'refused'));
  expect(answer).toBe('refused');
  expect(bundle.harness.refusedRequests).toContain('http://192.0.2.1/x');
  bundle.harness.refusedRequests.length = 0;
});

async function htmlPdf(page: Page, html: string): Promise<Uint8Array> {
  return fromBase64(
    await page.evaluate(async (html) => {
      const bytes = await window.pdf.htmlToPdf(html);
      let text = '';
      for (const byte of bytes) text += String.fromCharCode(byte);
      return btoa(text);
    }, html),
  );
}

test('twelve section slides become a twelve-page landscape PDF', { timeout: 60_000 }, async () => {
  const page = await servicesPage();
  const slides = Array.from({ length: 12 }, (_, i) => `<section style="width:1280px;height:720px;background:#eef">Slide ${i + 1}</section>`).join('');
  const pdf = await htmlPdf(page, `<html><body>${slides}</body></html>`);
  const info = await pdfInfo(pdf);
  expect(info).toMatch(/Pages:\s+12\n/);
  expect(info).toMatch(/Page size:\s+841\.89 x 595\.28 pts/);
  expect(qpdfCheck(pdf)[0]).toBe(true);
});

test('an HTML page is laid out without running any of its actions', { timeout: 60_000 }, async () => {
  const page = await servicesPage();
  // Every frame the build adds is watched: its sandbox is recorded and its link clicked.
  await page.evaluate(() => {
    window.__hit = [];
    new MutationObserver((records) => {
      for (const record of records) {
        for (const node of record.addedNodes) {
          if (!(node instanceof HTMLIFrameElement)) continue;
          window.__hit!.push(`sandbox=${node.getAttribute('sandbox')}`);
          node.addEventListener('load', () => (node.contentDocument?.querySelector('a') as HTMLElement | null)?.click());
        }
      }
    }).observe(document.body, { childList: true });
  });
  const pdf = await htmlPdf(
    page,
    `<html><head><meta http-equiv="refresh" content="0;url=javascript:parent.__hit.push('refresh')"></head><body>
      <p>Text</p>
      <img src="missing.png" onerror="parent.__hit.push('onerror')">
      <a href="javascript:parent.__hit.push('link')">link</a>
      <script>parent.__hit.push('script')</script>
      <svg onload="parent.__hit.push('svg')"></svg>
    </body></html>`,
  );
  await page.waitForTimeout(200);
  expect(await page.evaluate(() => window.__hit)).toEqual(['sandbox=allow-same-origin']);
  expect(await pdfInfo(pdf)).toMatch(/Pages:\s+1\n/);
});

test('Markdown becomes A4 pages that pass qpdf; an empty document is one page', { timeout: 120_000 }, async () => {
  const page = await servicesPage();
  const build = (markdown: string) =>
    page.evaluate(async (markdown) => {
      const bytes = await window.pdf.markdownToPdf(markdown);
      let text = '';
      for (const byte of bytes) text += String.fromCharCode(byte);
      return btoa(text);
    }, markdown);
  const long = Array.from({ length: 25 }, (_, i) => `## Part ${i + 1}\n\nA paragraph of body text for part ${i + 1}.`).join('\n\n');
  const pdf = fromBase64(await build(long));
  const info = await pdfInfo(pdf);
  expect(Number(/Pages:\s+(\d+)/.exec(info)![1])).toBeGreaterThan(1);
  expect(info).toMatch(/Page size:\s+595\.28 x 841\.89 pts/);
  expect(qpdfCheck(pdf)).toEqual([true, expect.any(String)]);
  expect(await pdfInfo(fromBase64(await build('')))).toMatch(/Pages:\s+1\n/);
});

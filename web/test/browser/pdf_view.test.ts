import { afterAll, beforeAll, expect, test } from 'vitest';
import { encryptedPdf, linesPdf, numberedPagesPdf, reportlabPdf } from '../support/pdf_files';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { openPdfFile as open, pdfView } from './pdf_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

const openPdfFile = (bytes: Uint8Array, name?: string) => open(harness, bytes, name);
const view = pdfView;

test('pages are drawn with their text layer; a page without text makes the notice "some pages"', { timeout: 60_000 }, async () => {
  const pdf = reportlabPdf(`
c.setFont('Helvetica', 14); c.drawString(72, 760, 'First page words'); c.showPage()
c.rect(72, 400, 300, 300, fill=1); c.showPage()
c.setFont('Helvetica', 14); c.drawString(72, 760, 'Third page words'); c.showPage()
`);
  const { page, errors } = await openPdfFile(pdf);
  await expect.poll(() => view(page).getAttribute('data-reading-copy'), { timeout: 30_000 }).toBe('mixed');
  await expect(page.locator('.pdf-page').count()).resolves.toBe(3);
  await expect(page.locator('.pdf-page[data-page-number="1"] canvas').count()).resolves.toBe(1);
  await expect(page.locator('.pdf-page[data-page-number="1"] .textLayer').textContent()).resolves.toContain('First page words');
  await expect(page.locator('.pdf-page[data-page-number="2"]').getAttribute('data-reading-copy')).resolves.toBe('unsupported');
  await expect(page.locator('.pdf-view-notice').textContent()).resolves.toContain('Some pages have no selectable text layer');
  expect(errors).toEqual([]);
});

test('a scanned document says it has no text layer', { timeout: 60_000 }, async () => {
  const { page } = await openPdfFile(reportlabPdf('c.rect(72, 400, 300, 300, fill=1); c.showPage()'));
  await expect.poll(() => view(page).getAttribute('data-reading-copy'), { timeout: 30_000 }).toBe('unsupported');
  await expect(page.locator('.pdf-view-notice').textContent()).resolves.toBe('This document has no selectable text layer; Tiru will not pretend an image is text.');
});

test('a wrong password keeps the prompt; Escape shows the cancelled line and no page', { timeout: 60_000 }, async () => {
  const { page } = await openPdfFile(encryptedPdf(linesPdf([[[12, 'Secret words']]]), 'opensesame'), 'locked.pdf');
  const field = page.getByPlaceholder('Password');
  await field.waitFor();
  await field.fill('wrong');
  await field.press('Enter');
  await page.getByText('Wrong password — try again').waitFor();
  await expect(field.inputValue()).resolves.toBe('');
  await field.press('Escape');
  await expect(page.getByRole('alert').filter({ hasText: 'PDF' }).textContent()).resolves.toBe('Failed to load PDF: This PDF needs a password to open');
  await expect(page.locator('.pdf-page').count()).resolves.toBe(0);
});

test('the right password opens the document', { timeout: 60_000 }, async () => {
  const { page } = await openPdfFile(encryptedPdf(linesPdf([[[12, 'Secret words']]]), 'opensesame'), 'locked.pdf');
  const field = page.getByPlaceholder('Password');
  await field.fill('opensesame');
  await page.getByRole('button', { name: 'Unlock' }).click();
  await expect.poll(() => page.locator('.textLayer').first().textContent().catch(() => ''), { timeout: 30_000 }).toContain('Secret words');
});

const postScriptArtwork = new TextEncoder().encode('%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n%%BoundingBox: 0 0 100 100\n%%EndComments\n');

test.each([
  ['a truncated file', linesPdf([[[12, 'x']]]).subarray(0, 100), 'Failed to load PDF: The file is not a PDF or is damaged', 'doc.pdf'],
  ['a 0-byte file', new Uint8Array(0), 'Failed to load PDF: The PDF file is empty', 'doc.pdf'],
  ['a PNG named .pdf', new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]), 'Failed to load PDF: The file is not a PDF or is damaged', 'doc.pdf'],
  ['an .ai file that is not PDF-compatible', postScriptArtwork, 'Failed to load PDF: The file is not a PDF or is damaged', 'artwork.ai'],
])('%s gives the load-failure line', { timeout: 60_000 }, async (_name, bytes, line, file) => {
  const { page } = await openPdfFile(bytes, file);
  await expect(page.locator('.pdf-view-failure').textContent({ timeout: 30_000 })).resolves.toContain(line);
});

test('scrolling a 1,000-page PDF to the end never keeps more than 6 canvases', { timeout: 180_000 }, async () => {
  const { page } = await openPdfFile(numberedPagesPdf(1000), 'long.pdf');
  await expect.poll(() => page.locator('.pdf-page').count(), { timeout: 60_000 }).toBe(1000);
  await page.locator('.pdf-page canvas').first().waitFor({ timeout: 30_000 });
  const most = await page.evaluate(async () => {
    const scroller = document.querySelector<HTMLElement>('.pdf-view')!;
    let most = 0;
    const count = () => (most = Math.max(most, scroller.querySelectorAll('canvas').length));
    const observer = new MutationObserver(count);
    observer.observe(scroller, { childList: true, subtree: true });
    for (let step = 0; step <= 40; step++) {
      scroller.scrollTop = (scroller.scrollHeight * step) / 40;
      await new Promise((resolve) => setTimeout(resolve, 60));
    }
    await new Promise((resolve) => setTimeout(resolve, 1500));
    observer.disconnect();
    return most;
  });
  expect(most).toBeLessThanOrEqual(6);
  // The last page is drawn once the scrolling stops.
  await expect.poll(() => page.locator('.pdf-page[data-page-number="1000"] canvas').count(), { timeout: 30_000 }).toBe(1);
});

test('zooming 100 → 150 → 100 % keeps the line at the top', { timeout: 90_000 }, async () => {
  const { page } = await openPdfFile(numberedPagesPdf(12), 'zoom.pdf');
  await page.locator('.pdf-page canvas').first().waitFor({ timeout: 30_000 });
  const topLine = () =>
    page.evaluate(() => {
      const scroller = document.querySelector<HTMLElement>('.pdf-view')!;
      const top = scroller.getBoundingClientRect().top;
      const box = [...scroller.querySelectorAll<HTMLElement>('.pdf-page')].find((p) => p.getBoundingClientRect().bottom > top)!;
      const rect = box.getBoundingClientRect();
      return { page: box.dataset.pageNumber, fraction: Math.round(((top - rect.top) / rect.height) * 1000) / 1000, width: rect.width };
    });
  await page.evaluate(() => {
    const scroller = document.querySelector<HTMLElement>('.pdf-view')!;
    const fifth = scroller.querySelector<HTMLElement>('.pdf-page[data-page-number="5"]')!;
    scroller.scrollTop += fifth.getBoundingClientRect().top - scroller.getBoundingClientRect().top + fifth.offsetHeight * 0.3;
  });
  const before = await topLine();
  expect(before).toMatchObject({ page: '5', fraction: 0.3 });
  const press = async (key: string, times: number) => {
    for (let i = 0; i < times; i++) await page.keyboard.press(key);
  };
  await press('Control+=', 5);
  // page widths are whole pixels, so an odd width scaled by 1.5 may round either way
  await expect.poll(async () => Math.abs((await topLine()).width - before.width * 1.5)).toBeLessThanOrEqual(1);
  // the top line is kept to within 2 px, which a 3-decimal fraction of a page can show
  const zoomed = await topLine();
  expect(zoomed.page).toBe('5');
  expect(Math.abs(zoomed.fraction - 0.3)).toBeLessThanOrEqual(0.002);
  await press('Control+-', 5);
  await expect.poll(async () => (await topLine()).width).toBeCloseTo(before.width, 0);
  const back = await topLine();
  expect(back.page).toBe('5');
  expect(Math.abs(back.fraction - before.fraction)).toBeLessThanOrEqual(0.002);
});

test('a PDF-compatible .ai file opens as a PDF', { timeout: 60_000 }, async () => {
  const { page } = await openPdfFile(linesPdf([[[14, 'Artwork layer text']]]), 'poster.ai');
  await expect.poll(() => page.locator('.textLayer').first().textContent().catch(() => ''), { timeout: 30_000 }).toContain('Artwork layer text');
});

test('a page 200 inches square is drawn below scale 2, within the canvas cap', { timeout: 90_000 }, async () => {
  const { page } = await openPdfFile(reportlabPdf(`
c.setPageSize((14400, 14400))
c.setFont('Helvetica', 400); c.drawString(720, 12000, 'Huge page'); c.showPage()
`), 'huge.pdf');
  await page.locator('.pdf-page canvas').first().waitFor({ timeout: 60_000 });
  const drawn = await page.evaluate(() => {
    const box = document.querySelector<HTMLElement>('.pdf-page')!;
    const canvas = box.querySelector('canvas')!;
    return { scale: Number(box.dataset.renderScale), pixels: canvas.width * canvas.height };
  });
  expect(drawn.scale).toBeLessThan(2);
  expect(drawn.scale).toBeGreaterThan(0);
  expect(drawn.pixels).toBeLessThanOrEqual(67_108_864);
  await expect.poll(() => view(page).getAttribute('data-reading-copy'), { timeout: 30_000 }).toBe('supported');
});

test('a selection keeps the layers it touches selecting and its start layer\'s end element before its start; a release puts both back', { timeout: 60_000 }, async () => {
  const { page } = await openPdfFile(reportlabPdf(`
c.setFont('Helvetica', 14); c.drawString(72, 760, 'Line one'); c.drawString(72, 730, 'Line two'); c.drawString(72, 700, 'Line three'); c.showPage()
c.setFont('Helvetica', 14); c.drawString(72, 760, 'Other page'); c.showPage()
`));
  await expect.poll(() => page.locator('.textLayer').nth(1).textContent().catch(() => ''), { timeout: 30_000 }).toContain('Other page');
  const state = () =>
    page.evaluate(() =>
      Array.from(document.querySelectorAll<HTMLElement>('.textLayer')).map((layer) => ({
        selecting: layer.classList.contains('selecting'),
        endBefore: (layer.querySelector('.endOfContent')?.nextElementSibling?.textContent ?? null),
      })),
    );
  await page.evaluate(() => {
    const start = Array.from(document.querySelectorAll('.textLayer span')).find((span) => span.textContent === 'Line two')!;
    const range = document.createRange();
    range.setStart(start.firstChild!, 0);
    range.setEnd(start.firstChild!, 4);
    document.getSelection()!.removeAllRanges();
    document.getSelection()!.addRange(range);
  });
  await expect.poll(state).toEqual([{ selecting: true, endBefore: 'Line two' }, { selecting: false, endBefore: null }]);
  await page.evaluate(() => window.dispatchEvent(new PointerEvent('pointerup')));
  await expect.poll(state).toEqual([{ selecting: false, endBefore: null }, { selecting: false, endBefore: null }]);
});

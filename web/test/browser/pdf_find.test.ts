import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { numberedPagesPdf, reportlabPdf } from '../support/pdf_files';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { openPdfFile, pdfView } from './pdf_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

const counter = (page: Page) => page.locator('.pdf-find-count').textContent();
const field = (page: Page) => page.getByPlaceholder('Find in PDF… Enter for next');

async function findText(page: Page, query: string): Promise<void> {
  await page.locator('.pdf-view').click({ position: { x: 5, y: 5 } });
  await page.keyboard.press('Control+f');
  await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('placeholder'))).toBe('Find in PDF… Enter for next');
  await page.keyboard.type(query);
}

// The page number holding the current match, and whether its box is inside the scroller.
const currentMatch = (page: Page) =>
  page.evaluate(() => {
    const mark = document.querySelector<HTMLElement>('.pdf-find-box[data-current="1"]');
    if (!mark) return null;
    const view = document.querySelector('.pdf-view')!.getBoundingClientRect();
    const box = mark.getBoundingClientRect();
    return { page: mark.closest<HTMLElement>('.pdf-page')!.dataset.pageNumber, visible: box.top >= view.top && box.bottom <= view.bottom };
  });

const allLayersBuilt = (page: Page, pages: number) =>
  expect.poll(() => page.locator('.textLayer').count(), { timeout: 60_000 }).toBe(pages);

test('Ctrl+F finds, counts, highlights and steps through matches both ways; Escape clears them', { timeout: 90_000 }, async () => {
  const { page, errors } = await openPdfFile(harness, numberedPagesPdf(12), 'pages.pdf');
  await allLayersBuilt(page, 12);
  await findText(page, 'PAGE 1');
  // Page 1, 10, 11 and 12
  await expect.poll(() => counter(page)).toBe('1/4');
  await expect(page.locator('.pdf-find-box').count()).resolves.toBe(4);
  await expect(currentMatch(page)).resolves.toEqual({ page: '1', visible: true });
  const colours = await page.evaluate(() =>
    [...document.querySelectorAll<HTMLElement>('.pdf-find-box')].slice(0, 2).map((box) => getComputedStyle(box).backgroundColor),
  );
  expect(colours).toEqual(['rgba(255, 170, 0, 0.55)', 'rgba(255, 215, 0, 0.35)']);

  await page.keyboard.press('Enter');
  await expect.poll(() => counter(page)).toBe('2/4');
  await expect.poll(() => currentMatch(page)).toEqual({ page: '10', visible: true });
  await page.keyboard.press('Shift+Enter');
  await page.keyboard.press('Shift+Enter');
  await expect.poll(() => counter(page)).toBe('4/4');
  await expect.poll(() => currentMatch(page)).toEqual({ page: '12', visible: true });
  await page.getByRole('button', { name: '↓' }).click();
  await expect.poll(() => counter(page)).toBe('1/4');
  await expect(page.locator('.pdf-find-box[data-current="1"]').count()).resolves.toBe(1);

  await field(page).fill('page 99');
  await expect.poll(() => counter(page)).toBe('No matches');
  await expect(page.locator('.pdf-find-box').count()).resolves.toBe(0);

  await field(page).fill('page 2');
  await expect.poll(() => counter(page)).toBe('1/1');
  await page.keyboard.press('Escape');
  await expect(page.locator('.pdf-find').count()).resolves.toBe(0);
  await expect(page.locator('.pdf-find-layer').count()).resolves.toBe(0);
  expect(errors).toEqual([]);
});

test('a scanned PDF answers that it has no text to search', { timeout: 60_000 }, async () => {
  const { page } = await openPdfFile(harness, reportlabPdf('c.rect(72, 400, 300, 300, fill=1); c.showPage()'), 'scan.pdf');
  await expect.poll(() => pdfView(page).getAttribute('data-reading-copy'), { timeout: 30_000 }).toBe('unsupported');
  await findText(page, 'anything');
  await expect.poll(() => counter(page)).toBe('This PDF has no text layer to search');
});

test('"fi" does not find a stored ligature, but copying the ligature gives "fi"', { timeout: 60_000 }, async () => {
  const pdf = reportlabPdf(`
from reportlab.pdfbase.ttfonts import TTFont
pdfmetrics.registerFont(TTFont('DejaVu', '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'))
c.setFont('DejaVu', 16); c.drawString(72, 760, 'A \\ufb01le name'); c.showPage()
`);
  const { page } = await openPdfFile(harness, pdf, 'ligature.pdf');
  await allLayersBuilt(page, 1);
  await findText(page, 'fi');
  await expect.poll(() => counter(page)).toBe('No matches');
  const copied = await page.evaluate(() => {
    const layer = document.querySelector('.textLayer')!;
    const range = document.createRange();
    range.selectNodeContents(layer);
    getSelection()!.removeAllRanges();
    getSelection()!.addRange(range);
    const event = new ClipboardEvent('copy', { clipboardData: new DataTransfer(), bubbles: true, cancelable: true });
    layer.querySelector('span')!.dispatchEvent(event);
    return event.clipboardData!.getData('text/plain');
  });
  expect(copied).toContain('A file name');
});

test('matches stop at 2,000', { timeout: 60_000 }, async () => {
  const pdf = reportlabPdf(`
for p in range(3):
    c.setFont('Helvetica', 6)
    for line in range(25):
        c.drawString(20, 800 - line * 10, 'ab ' * 40)
    c.showPage()
`);
  const { page } = await openPdfFile(harness, pdf, 'many.pdf');
  await allLayersBuilt(page, 3);
  await findText(page, 'ab');
  await expect.poll(() => counter(page)).toBe('1/2000');
});

test('a search started while pages load is refreshed on Enter; a long search reports as it goes', { timeout: 120_000 }, async () => {
  const pdf = reportlabPdf(`
for p in range(1, 301):
    c.setFont('Helvetica', 9)
    for line in range(40):
        c.drawString(40, 800 - line * 18, 'page %d line %d of the filler words' % (p, line))
    if p == 250:
        c.drawString(40, 60, 'Zebra crossing')
    c.showPage()
`);
  const { page } = await openPdfFile(harness, pdf, 'long.pdf');
  // Typed as soon as the first page has its text, long before page 250 does.
  await page.locator('.textLayer').first().waitFor({ timeout: 60_000 });
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 8 });
  await findText(page, 'zebra');
  await expect.poll(() => counter(page)).toBe('No matches');
  const layersWhenSearched = await page.locator('.textLayer').count();
  expect(layersWhenSearched).toBeLessThan(250);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  await allLayersBuilt(page, 300);

  await page.evaluate(() => {
    const bar = document.querySelector('.pdf-find')!;
    new MutationObserver(() => {
      if (bar.getAttribute('data-searching') === '1') (window as { searchingSeen?: boolean }).searchingSeen = true;
    }).observe(bar, { attributes: true });
  });
  await field(page).press('Enter');
  await expect.poll(() => counter(page), { timeout: 30_000 }).toBe('1/1');
  await expect.poll(() => currentMatch(page)).toEqual({ page: '250', visible: true });
  // 12,000 lines are more than one slice: the count showed as still searching first.
  await expect(page.evaluate(() => (window as { searchingSeen?: boolean }).searchingSeen)).resolves.toBe(true);
});

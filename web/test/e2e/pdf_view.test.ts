// A long PDF in the real program: find with Ctrl+F from the keyboard, copying a mouse selection to
// the desktop clipboard and the reading place kept when the file is opened again.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, until } from 'selenium-webdriver';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { reportlabPdf } from '../support/pdf_files';
import { pressKeys, typeText, visibleWindows, waitUntil } from './desktop.ts';
import { commandValue, dismissSplash, openByLaunch } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram;
let mainWindow: string;
let pdfPath: string;

const PAGES = 300;

beforeAll(async () => {
  program = await startProgram();
  await dismissSplash(program.driver);
  [mainWindow] = visibleWindows(program.pid()) as [string];
  pdfPath = join(program.dirs.home, 'long.pdf');
  writeFileSync(
    pdfPath,
    reportlabPdf(`
from reportlab.pdfbase.ttfonts import TTFont
pdfmetrics.registerFont(TTFont('DejaVu', '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'))
for p in range(1, ${PAGES + 1}):
    c.setFont('Helvetica', 12)
    c.drawString(72, 760, 'Page %d of the long document' % p)
    if p == 1:
        c.setFont('DejaVu', 14)
        c.drawString(72, 700, 'A \\ufb01le to copy')
    if p == 250:
        c.drawString(72, 400, 'Zebra crossing')
    c.showPage()
`),
  );
  writeFileSync(join(program.dirs.home, 'other.txt'), 'something else\n');
});

afterAll(async () => {
  await program?.dispose();
});

const pageState = <T>(script: string): Promise<T> => program.driver.executeScript<T>(script);

async function openLongPdf(): Promise<void> {
  await openByLaunch(program, pdfPath);
  await waitUntil(
    async () => (await pageState<number>("return document.querySelectorAll('.pdf-page .textLayer').length;")) === PAGES,
    'the text layers of every page',
    120_000,
  );
}

test('Ctrl+F pressed on the keyboard finds a word on page 250 and scrolls to it', async () => {
  await openLongPdf();
  pressKeys(mainWindow, 'ctrl+f');
  await waitUntil(async () => (await pageState<string | null>("return document.activeElement?.closest('.pdf-find') ? 'bar' : null;")) === 'bar', 'the find field');
  typeText(mainWindow, 'zebra');
  await waitUntil(async () => (await pageState<string>("return document.querySelector('.pdf-find-count')?.textContent ?? '';")) === '1/1', 'one match', 30_000);
  const current = await pageState<{ page: string; visible: boolean }>(`
    const mark = document.querySelector('.pdf-find-box[data-current="1"]');
    const view = document.querySelector('.pdf-view').getBoundingClientRect();
    const box = mark.getBoundingClientRect();
    return { page: mark.closest('.pdf-page').dataset.pageNumber, visible: box.top >= view.top && box.bottom <= view.bottom };`);
  expect(current).toEqual({ page: '250', visible: true });
  pressKeys(mainWindow, 'Escape');
  await waitUntil(async () => (await pageState<number>("return document.querySelectorAll('.pdf-find').length;")) === 0, 'the bar to close');
});

test('a selection dragged with the mouse and copied with Ctrl+C is its plain text on the clipboard', async () => {
  await pageState("document.querySelector('.pdf-view').scrollTop = 0;");
  const line = await program.driver.wait(until.elementLocated(By.xpath("//*[contains(@class, 'textLayer')]//span[contains(., '\ufb01le')]")), 10_000);
  const { width } = await line.getRect();
  // From just inside the line's start to just inside its end.
  await program.driver
    .actions()
    .move({ origin: line, x: -Math.floor(width / 2) + 1, y: 0 })
    .press()
    .move({ origin: line, x: Math.floor(width / 2) - 1, y: 0, duration: 200 })
    .release()
    .perform();
  pressKeys(mainWindow, 'ctrl+c');
  let copied = '';
  await waitUntil(async () => {
    copied = String(await commandValue(program.driver, 'plugin:clipboard-manager|read_text'));
    return copied.includes('to cop');
  }, 'the copied text');
  expect(copied).toContain('file to cop');
  expect(copied).not.toContain('\ufb01');
});

test('opening the file again comes back to the place it was read at', async () => {
  const ratio = await pageState<number>(`
    const scroller = document.querySelector('.pdf-view');
    scroller.scrollTop = Math.round((scroller.scrollHeight - scroller.clientHeight) * 0.6);
    scroller.dispatchEvent(new Event('scroll'));
    return scroller.scrollTop / (scroller.scrollHeight - scroller.clientHeight);`);
  // The place is saved once the scrolling has rested.
  await new Promise((resolve) => setTimeout(resolve, 1_000));
  await openByLaunch(program, join(program.dirs.home, 'other.txt'));
  await openByLaunch(program, pdfPath);
  await waitUntil(
    async () => {
      const now = await pageState<number>(`
        const scroller = document.querySelector('[data-tiru-view="PdfView"]');
        return scroller ? scroller.scrollTop / Math.max(1, scroller.scrollHeight - scroller.clientHeight) : -1;`);
      return Math.abs(now - ratio) < 0.005;
    },
    'the scroll position to come back',
    30_000,
  );
});

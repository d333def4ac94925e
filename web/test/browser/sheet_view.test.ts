import { strFromU8 } from 'fflate';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { hostileWorkbook, legacyWorkbook, longWorkbook, members, overlayWorkbook } from '../support/sheet_view_files.ts';
import { deflatedZeros, rawZip } from '../support/zip_files.ts';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { argsOfCalls, readFakeFile as readFile, writeFakeFile as writeFile } from './fake_bridge_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

const stage = (page: Page) => page.locator('[data-tiru-view="SheetView"]');
const badgeState = (page: Page) => page.locator('[data-save-state]').getAttribute('data-save-state');
const notice = (page: Page) => page.locator('[data-tiru-save-notice]').textContent();

async function open(page: Page, path: string, bytes: Uint8Array, state: 'shown' | 'failed' = 'shown'): Promise<void> {
  await writeFile(page, path, bytes);
  await page.evaluate((file) => window.__TIRU_FAKE_BRIDGE__!.handOverFiles([file]), path);
  await expect.poll(() => stage(page).getAttribute('data-tiru-sheet-state'), { timeout: 30_000 }).toBe(state);
}

async function startEditing(page: Page): Promise<void> {
  await page.locator('[data-tiru-topbar]').hover();
  await page.getByRole('button', { name: 'Edit' }).click();
  await expect.poll(() => page.locator('.xlsx-host').getAttribute('data-reading-copy')).toBe('editing');
}

async function typeInto(page: Page, address: string, text: string): Promise<void> {
  const content = page.locator(`[data-addr="${address}"] .cv`);
  await content.click();
  await page.keyboard.press('ControlOrMeta+A');
  await page.keyboard.type(text);
}

async function save(page: Page): Promise<void> {
  await page.locator('[data-tiru-topbar]').hover();
  await page.getByRole('button', { name: /Save$/ }).click();
}

test('a workbook full of "__proto__" keys opens, and the page\'s Object.prototype stays clean', async () => {
  const { page } = await harness.openPage('/');
  await open(page, '/books/hostile.xlsx', hostileWorkbook());
  await expect.poll(() => page.locator('[data-addr="A2"]').textContent()).toBe('Ada');
  const prototype = await page.evaluate(() => ({ own: Object.getOwnPropertyNames(Object.prototype).length, polluted: 'A1' in {} || 'polluted' in {} || 't' in {} }));
  expect(prototype).toEqual({ own: 12, polluted: false });
  await expect(page.locator('[data-addr="A2"]').getAttribute('title')).resolves.toContain('a note');
});

test('a DISPIMG cell shows its picture within 180 px, a javascript: link is plain text, the header sticks', async () => {
  const { page } = await harness.openPage('/');
  await open(page, '/books/hostile.xlsx', hostileWorkbook());
  const picture = page.locator('[data-addr="C2"] img');
  await expect.poll(() => picture.evaluate((image: HTMLImageElement) => image.complete && image.naturalWidth)).toBe(400);
  const box = await picture.boundingBox();
  expect(box!.width).toBeLessThanOrEqual(180);
  expect(box!.height).toBeLessThanOrEqual(180);
  await expect(page.locator('[data-addr="B2"] a').count()).resolves.toBe(0);
  await expect(page.locator('[data-addr="B2"]').textContent()).resolves.toBe('click me');

  // Scrolled well past it, the header row stays at the top of the view.
  const header = page.locator('thead th[data-addr="A1"]');
  await stage(page).evaluate((element) => element.scrollBy(0, 600));
  await expect(stage(page).evaluate((element) => element.scrollTop)).resolves.toBeGreaterThan(100);
  const top = (await stage(page).boundingBox())!.y;
  await expect.poll(async () => Math.abs((await header.boundingBox())!.y - top)).toBeLessThan(2);
});

test('the fidelity overlay marks its cells: filter arrows, validation chevrons, icons, rule fills, no grid lines', async () => {
  const { page } = await harness.openPage('/');
  await open(page, '/books/marks.xlsx', overlayWorkbook());
  const table = page.locator('.xlsx-host table');
  await expect.poll(() => table.getAttribute('class')).toBe('xlsx-table has-package-fidelity hide-gridlines');
  const marks = await page.evaluate(() =>
    Object.fromEntries(
      [...document.querySelectorAll<HTMLElement>('.xlsx-host [data-addr]')].map((cell) => [
        cell.dataset.addr,
        {
          classes: [...cell.classList].filter((name) => name.startsWith('has-')).sort(),
          marker: getComputedStyle(cell, '::before').content !== 'none',
          fill: getComputedStyle(cell).backgroundColor,
          icon: getComputedStyle(cell.querySelector('.cv')!, '::before').content,
          title: cell.title,
          gridLine: getComputedStyle(cell).borderTopColor,
        },
      ]),
    ),
  );
  const cases: [string, string[], boolean][] = [
    ['A1', ['has-filter'], true],
    ['B1', ['has-filter'], true],
    ['C1', [], false],
    ['A2', [], false],
    ['B2', ['has-cf-icon'], false],
    ['B4', ['has-cf-icon'], false],
    ['C2', ['has-validation'], true],
    ['C3', ['has-validation'], true],
    ['C4', [], false],
  ];
  for (const [address, classes, marker] of cases) expect({ address, classes: marks[address]!.classes, marker: marks[address]!.marker }).toEqual({ address, classes, marker });
  expect([marks.B2!.icon, marks.B3!.icon, marks.B4!.icon, marks.A2!.icon]).toEqual(['"▼"', '"●"', '"▲"', 'none']);
  expect([marks.B2!.fill, marks.B3!.fill, marks.B4!.fill]).toEqual([marks.A2!.fill, 'rgb(255, 0, 0)', 'rgb(255, 0, 0)']);
  expect(marks.C2!.title).toContain('Validation: "yes,no"');
  expect(marks.A2!.gridLine).toBe('rgba(0, 0, 0, 0)');
});

test('2,500 rows come in three windows, the header row in the first only', async () => {
  const { page } = await harness.openPage('/');
  await open(page, '/books/long.xlsx', longWorkbook(2_500));
  const range = page.getByRole('combobox', { name: 'Select row range' });
  await expect(range.locator('option').allTextContents()).resolves.toEqual(['Rows 1–1000 / 2500', 'Rows 1001–2000 / 2500', 'Rows 2001–2500 / 2500']);
  await expect(page.locator('thead th').count()).resolves.toBe(2);
  await page.getByRole('button', { name: 'Next rows' }).click();
  await expect.poll(() => page.locator('tbody tr').first().locator('[data-addr]').first().getAttribute('data-addr')).toBe('A1001');
  await expect(page.locator('thead').count()).resolves.toBe(0);
  await range.selectOption({ label: 'Rows 2001–2500 / 2500' });
  await expect.poll(() => page.locator('tbody tr').last().locator('[data-addr]').first().getAttribute('data-addr')).toBe('A2500');
});

test('two typed cells are saved into the package: a number with separators, text, other members untouched', async () => {
  const { page } = await harness.openPage('/');
  const original = longWorkbook(20);
  await open(page, '/books/edit.xlsx', original);
  await startEditing(page);
  await typeInto(page, 'A5', '1,234');
  await typeInto(page, 'A6', '0012');
  await expect.poll(() => badgeState(page)).toBe('modified');
  await save(page);
  await expect.poll(() => badgeState(page)).toBe('saved');
  const after = members(await readFile(page, '/books/edit.xlsx'));
  const sheet = strFromU8(after['xl/worksheets/sheet1.xml']!);
  expect(sheet).toContain('<c r="A5"><v>1234</v></c>');
  expect(sheet).toContain('<c r="A6" t="inlineStr"><is><t>0012</t></is></c>');
  expect(after['docProps/app.xml']).toEqual(members(original)['docProps/app.xml']);
  const [write] = (await argsOfCalls(page, 'safe_write_binary_file')) as Array<{ expectedData: number[] }>;
  expect(Uint8Array.from(write!.expectedData)).toEqual(original);
});

test('an edit inside a shared formula is refused in place with the text; nothing is written and the edit stays', async () => {
  const { page } = await harness.openPage('/');
  const original = longWorkbook(20);
  await open(page, '/books/shared.xlsx', original);
  await startEditing(page);
  await typeInto(page, 'B4', '9');
  await save(page);
  await expect.poll(() => notice(page)).toBe(
    'The cell edits could not be written back into the workbook safely (cell B4 is part of a shared or array formula); the file and your edits were kept. You can save a copy.',
  );
  await expect(readFile(page, '/books/shared.xlsx')).resolves.toEqual(original);
  await expect(page.locator('[data-addr="B4"]').textContent()).resolves.toBe('9');
});

// The inflation counting of a bomb that lies about its size is the guard's own unit test.
const workbookBomb = () => rawZip([{ name: 'xl/worksheets/sheet1.xml', data: deflatedZeros(1_100_000), method: 8, declaredSize: 1_100_000 * 258 }]);

test.each([
  ['a ZIP bomb', 'en', '/books/bomb.xlsx', workbookBomb, 'Failed to open spreadsheet: Office package expands beyond the safe limit'],
  ['a ZIP bomb in the Chinese interface', 'zh', '/books/bomb.xlsx', workbookBomb, '打开表格失败：Office 文件包解压后超出安全上限'],
  ['a truncated .xls', 'en', '/books/cut.xls', () => legacyWorkbook().slice(0, 700), 'Failed to open spreadsheet: '],
])('%s ends with the open failure while the page stays responsive', async (_, language, path, bytes, text) => {
  const { page } = await harness.openPage('/', { storage: { 'velt.lang': language } });
  await open(page, path, bytes(), 'failed');
  await expect(page.locator('.tiru-sheet-failed').textContent()).resolves.toContain(text);
  await expect(page.evaluate(() => 1 + 1)).resolves.toBe(2);
});

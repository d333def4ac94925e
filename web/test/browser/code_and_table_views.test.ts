import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { FakeBridge } from '../../src/bridge/fake/fake_bridge';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

function textFiles(bridge: FakeBridge): void {
  const put = (path: string, value: string) => bridge.core.fs.writeFile(path, new TextEncoder().encode(value));
  bridge.core.fs.makeDirs('/data');
  put('/data/tool.py', 'def greet(name):\n    return "hi " + name\n');
  put('/data/notes.unknownext', 'plain words\n');
  put('/data/people.csv', 'name,age,\n"Ann\nLee",31,x\nBo,4\n');
  put('/data/semi.tsv', 'sep=;\nleft;right\n1;2\n');
  let rows = 'n,square,\n';
  for (let i = 1; i <= 2500; i++) rows += `${i},${i * i},row ${i}\n`;
  put('/data/big.csv', rows);
}

async function open(path: string): Promise<{ page: Page; errors: string[] }> {
  const opened = await harness.openPage('/', { fakeSetup: [textFiles] });
  await opened.page.locator('[data-tiru-topbar]').waitFor();
  await opened.page.evaluate((p) => window.__TIRU_FAKE_BRIDGE__!.handOverFiles([p]), path);
  await opened.page.locator('[data-tiru-file-identity] b').filter({ hasText: path.split('/').pop()! }).waitFor();
  return opened;
}

async function startEditing(page: Page): Promise<void> {
  await page.locator('[data-tiru-topbar]').hover();
  await page.getByRole('button', { name: 'Edit', exact: true }).click();
}

const cellTexts = (page: Page, selector: string) => page.locator(selector).evaluateAll((cells) => cells.map((c) => c.textContent));

test('a Python file is highlighted, read-only until editing, and an edit marks it changed', async () => {
  const { page, errors } = await open('/data/tool.py');
  const view = page.locator('.tiru-code-view[data-tiru-view="CodeView"]');
  await expect.poll(() => page.locator('.cm-content span[class]').count()).toBeGreaterThan(2);
  await expect(view.getAttribute('data-reading-copy')).resolves.toBe('supported');
  await expect(page.locator('.cm-content').getAttribute('contenteditable')).resolves.toBe('false');
  await expect(page.locator('.cm-activeLine').count()).resolves.toBe(0);

  await startEditing(page);
  await expect.poll(() => view.getAttribute('data-reading-copy')).toBe('editing');
  await page.locator('.cm-content').click();
  await page.keyboard.press('Control+End');
  await page.keyboard.type('# done');
  await page.getByRole('button', { name: '● Save' }).waitFor();
  await expect(page.locator('.cm-content').textContent()).resolves.toContain('# done');
  expect(errors).toEqual([]);
});

test('a file the language list does not know shows plain text without errors', async () => {
  const { page, errors } = await open('/data/notes.unknownext');
  await expect.poll(() => page.locator('.cm-content').textContent()).toBe('plain words');
  await expect(page.locator('.cm-content span[class]').count()).resolves.toBe(0);
  expect(errors).toEqual([]);
});

test('a CSV shows as a table; a quoted line break stays in its cell; an empty header names its column', async () => {
  const { page } = await open('/data/people.csv');
  const root = page.locator('[data-tiru-view="CsvTableView"]');
  await expect(root.getAttribute('data-tiru-csv-table')).resolves.toBe(',');
  await expect(cellTexts(page, '.csv-host thead th')).resolves.toEqual(['name', 'age', 'Column 3']);
  await expect(cellTexts(page, '.csv-host tbody td')).resolves.toEqual(['Ann\nLee', '31', 'x', 'Bo', '4', '']);
  await expect(page.locator('.tiru-csv-pager').count()).resolves.toBe(0);

  await startEditing(page);
  await page.locator('.tiru-code-view[data-reading-copy="editing"]').waitFor();
});

test('a TSV whose first line is sep=; splits at semicolons from the next line on', async () => {
  const { page } = await open('/data/semi.tsv');
  await expect(page.locator('[data-tiru-view="CsvTableView"]').getAttribute('data-tiru-csv-table')).resolves.toBe(';');
  await expect(cellTexts(page, '.csv-host th, .csv-host td')).resolves.toEqual(['left', 'right', '1', '2']);
});

test('2,500 body rows are paged by 1,000', async () => {
  const { page } = await open('/data/big.csv');
  const select = page.getByRole('combobox', { name: 'Select row range' });
  await expect(select.locator('option').allTextContents()).resolves.toEqual([
    'Rows 1–1000 / 2500',
    'Rows 1001–2000 / 2500',
    'Rows 2001–2500 / 2500',
  ]);
  const previous = page.getByRole('button', { name: 'Previous rows' });
  const next = page.getByRole('button', { name: 'Next rows' });
  await expect(previous.isDisabled()).resolves.toBe(true);
  await expect(page.locator('.csv-host tbody tr').count()).resolves.toBe(1000);

  await page.locator('.tiru-csv-scroll').evaluate((node) => node.scrollTo({ top: 5000 }));
  await next.click();
  await expect.poll(() => page.locator('.csv-host tbody tr:first-child td:first-child').textContent()).toBe('1001');
  await expect(page.locator('.tiru-csv-scroll').evaluate((node) => node.scrollTop)).resolves.toBe(0);

  await select.selectOption({ label: 'Rows 2001–2500 / 2500' });
  await expect.poll(() => page.locator('.csv-host tbody tr').count()).toBe(500);
  await expect(next.isDisabled()).resolves.toBe(true);
  await expect(page.locator('.csv-host tbody tr:last-child td:first-child').textContent()).resolves.toBe('2500');
  await expect(cellTexts(page, '.csv-host thead th')).resolves.toEqual(['n', 'square', 'Column 3']);
});

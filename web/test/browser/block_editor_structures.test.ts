import { afterAll, beforeAll, expect, test } from 'vitest';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { blockEditor, diskText, editingMarkdown } from './block_editor_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

test('Tab in the last table cell adds a row, and the table saves as GFM', async () => {
  const { page, path } = await editingMarkdown(harness, '# T\n\n| a | b |\n| --- | --- |\n| 1 | 2 |\n');
  await blockEditor(page).locator('td', { hasText: '2' }).click();
  await page.keyboard.press('End');
  await page.keyboard.press('Tab');
  await page.keyboard.type('3');
  await expect.poll(() => blockEditor(page).locator('tr').last().textContent()).toBe('3');
  await page.keyboard.press('Control+s');
  await expect.poll(() => diskText(page, path)).toMatch(/^# T\n\n\| a \| b \|\n\| - \| - \|\n\| 1 \| 2 \|\n\| 3 \| +\|\n+$/);
});

test('a new language from the code block picker changes only that fence line', async () => {
  const original = '# Code\n\n    indented\n\n$$\nx\n$$\n\n> ~~~mermaidx  title\n> graph\n> ~~~\n\n*   odd list\n';
  const { page, path } = await editingMarkdown(harness, original);
  const block = blockEditor(page).locator('.milkdown-code-block', { hasText: 'graph' });
  await block.hover();
  await block.locator('.language-button').click();
  await block.locator('.search-input').fill('python');
  await block.locator('.language-list-item[data-language="Python"]').click();
  await page.keyboard.press('Control+s');
  await expect.poll(() => diskText(page, path)).toBe(original.replace('mermaidx', 'Python'));
});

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

// Tables far down the opening document get their full view (with its row and column tools)
// only when needed; it must be there before the table can be seen or the caret reaches it.
test('a table far down gets its tools before it scrolls into sight, and one reached by keys takes typing', async () => {
  const filler = Array.from({ length: 300 }, (_, index) => `Filler paragraph ${index}.`).join('\n\n');
  const original = `# Far tables\n\n${filler}\n\n| a | b |\n| - | - |\n| middle | cell |\n\n${filler}\n\n| c | d |\n| - | - |\n| last | cell |\n`;
  const { page, path } = await editingMarkdown(harness, original);
  const table = (text: string) => blockEditor(page).locator('.milkdown-table-block', { hasText: text });
  const tools = (text: string) => table(text).locator('[data-role="col-drag-handle"]').count();
  await expect.poll(() => blockEditor(page).locator('.milkdown-table-block').count()).toBe(2);
  expect(await tools('middle')).toBe(0);

  // Just below the bottom edge: not yet seen, already full.
  await table('middle').evaluate((element) => {
    const canvas = element.closest<HTMLElement>('.editor-canvas')!;
    canvas.scrollTop += element.getBoundingClientRect().top - canvas.getBoundingClientRect().bottom - 20;
  });
  await expect.poll(() => tools('middle')).toBe(1);
  expect(await table('middle').evaluate((element) => element.getBoundingClientRect().top > element.closest('.editor-canvas')!.getBoundingClientRect().bottom)).toBe(true);
  expect(await tools('last')).toBe(0);

  await blockEditor(page).locator('p', { hasText: 'Filler paragraph 0.' }).first().click();
  // The end of the document is the empty line after the table; one line up is its last row.
  await page.keyboard.press('Control+End');
  // The table, now within a screen, takes its full view; a key pressed while its view is
  // being replaced may leave the caret where it was.
  await expect.poll(() => tools('last')).toBe(1);
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('End');
  await page.keyboard.type('X');
  await page.keyboard.press('Control+s');
  await expect.poll(() => diskText(page, path)).toMatch(/\| last +\| cellX +\|\n$/);
  expect((await diskText(page, path))!.startsWith(original.slice(0, original.indexOf('| c | d |')))).toBe(true);
});

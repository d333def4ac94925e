// Layout columns in the real block editor: the view, moving blocks between columns, the
// layout toolbar and its confirmation, image rows; what is saved reads back the same.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { blockEditor, caretAfter, diskText, editingMarkdown } from './block_editor_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

const layoutSource = (widths: string, ...columns: string[][]) =>
  [`<div data-tiru-layout="1" data-tiru-columns="${columns.length}" data-tiru-widths="${widths}">`,
    ...columns.flatMap((blocks, index) => [`  <section data-tiru-column="${index}">`, ...blocks.map((block) => `    ${block}`), '  </section>']),
    '</div>'].join('\n');

const layoutView = (page: Page) => blockEditor(page).locator('.tiru-persistent-layout-view');
const columnTexts = (page: Page) => layoutView(page).locator('.tiru-persistent-layout-column').evaluateAll((columns) => columns.map((column) => Array.from(column.querySelectorAll('.tiru-persistent-layout-block')).map((block) => (block.textContent ?? '').replace('⠿', ''))));

async function save(page: Page, path: string): Promise<string | null> {
  await blockEditor(page).focus();
  await page.keyboard.press('Control+s');
  return diskText(page, path);
}

test('a layout island shows as columns with handles and is saved unchanged after an edit elsewhere', async () => {
  const island = layoutSource('6000,4000', ['<p>A</p>', '<p>B</p>'], ['<h2>C</h2>']);
  const original = `# L\n\n${island}\n\nend\n`;
  const { page, path } = await editingMarkdown(harness, original);
  await expect.poll(() => layoutView(page).getAttribute('aria-label')).toBe('2 column layout');
  await expect(columnTexts(page)).resolves.toEqual([['A', 'B'], ['C']]);
  await expect(layoutView(page).locator('[data-tiru-layout-drag-handle]').first().getAttribute('aria-label')).resolves.toBe('Move block 1 in column 1');
  await caretAfter(page, 'end');
  await page.keyboard.type('!');
  await expect.poll(() => save(page, path)).toBe(original.replace('end\n', 'end!\n'));
});

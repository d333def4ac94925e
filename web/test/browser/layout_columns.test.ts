// Layout columns in the real block editor: the view, moving blocks between columns, the
// layout toolbar and its confirmation, image rows; what is saved reads back the same.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { blockEditor, caretAfter, editingMarkdown, savedText } from './block_editor_page.ts';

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


test('a layout island shows as columns with handles and is saved unchanged after an edit elsewhere', async () => {
  const island = layoutSource('6000,4000', ['<p>A</p>', '<p>B</p>'], ['<h2>C</h2>']);
  const original = `# L\n\n${island}\n\nend\n`;
  const { page, path } = await editingMarkdown(harness, original);
  await expect.poll(() => layoutView(page).getAttribute('aria-label')).toBe('2 column layout');
  await expect(columnTexts(page)).resolves.toEqual([['A', 'B'], ['C']]);
  await expect(layoutView(page).locator('[data-tiru-layout-drag-handle]').first().getAttribute('aria-label')).resolves.toBe('Move block 1 in column 1');
  await caretAfter(page, 'end');
  await page.keyboard.type('!');
  await expect.poll(() => savedText(page, path)).toBe(original.replace('end\n', 'end!\n'));
});

const toolbar = (page: Page) => page.locator('.editor-node-toolbar');
const notice = (page: Page) => page.locator('.tiru-editor-notice');
const action = (page: Page, id: string) => toolbar(page).locator(`[data-action="${id}"]`);

async function openToolbar(page: Page, text: string): Promise<void> {
  await layoutView(page).locator('.tiru-persistent-layout-block', { hasText: text }).locator('p, h2').first().click();
  await expect.poll(() => toolbar(page).getAttribute('aria-label')).toBe('Columns actions');
}

test('the layout toolbar refuses the current count, redistributes into three columns and applies presets', async () => {
  const { page, path } = await editingMarkdown(harness, `# L\n\n${layoutSource('5000,5000', ['<p>A</p>', '<p>B</p>', '<p>C</p>'], ['<p>D</p>', '<p>E</p>'])}\n\nend\n`);
  await openToolbar(page, 'A');
  await expect(action(page, 'layout-two').getAttribute('aria-pressed')).resolves.toBe('true');
  await expect(action(page, 'layout-equal').getAttribute('aria-pressed')).resolves.toBe('true');
  await action(page, 'layout-two').click();
  await expect.poll(() => notice(page).textContent()).toBe('The layout already has this setting');
  await openToolbar(page, 'A');
  await action(page, 'layout-three').click();
  await expect.poll(() => notice(page).textContent()).toBe('Column layout updated');
  await expect.poll(() => columnTexts(page)).toEqual([['A', 'B'], ['C', 'D'], ['E']]);
  await openToolbar(page, 'A');
  await action(page, 'layout-left-wide').click();
  await openToolbar(page, 'A');
  await action(page, 'layout-next').click();
  await expect.poll(() => columnTexts(page)).toEqual([['C', 'D'], ['E'], ['A', 'B']]);
  await expect.poll(() => savedText(page, path)).toBe(`# L\n\n${layoutSource('2500,2500,5000', ['<p>C</p>', '<p>D</p>'], ['<p>E</p>'], ['<p>A</p>', '<p>B</p>'])}\n\nend\n`);
});

test('removing custom-width columns says so, and keeps the blocks in reading order', async () => {
  const { page, path } = await editingMarkdown(harness, `# L\n\n${layoutSource('6000,4000', ['<p>A</p>'], ['<p>B</p>'])}\n\nend\n`);
  await openToolbar(page, 'A');
  await action(page, 'layout-linearize').click();
  const dialog = page.getByRole('dialog', { name: 'Confirm remove columns' });
  await expect(dialog.textContent()).resolves.toContain('The column structure and custom widths will be removed.');
  await dialog.getByRole('button', { name: 'Cancel' }).click();
  await expect.poll(() => action(page, 'layout-linearize').isVisible()).toBe(true);
  await action(page, 'layout-linearize').click();
  await page.getByRole('dialog', { name: 'Confirm remove columns' }).getByRole('button', { name: 'Remove columns' }).click();
  await expect.poll(() => notice(page).textContent()).toBe('Columns removed; blocks kept in reading order');
  await expect.poll(() => savedText(page, path)).toBe('# L\n\nA\n\nB\n\nend\n');
});

async function dragHandle(page: Page, from: string, to: { column: number; below?: string }): Promise<void> {
  const handle = layoutView(page).locator('.tiru-persistent-layout-block', { hasText: from }).locator('.tiru-persistent-layout-drag-handle');
  const start = (await handle.boundingBox())!;
  const column = (await layoutView(page).locator(`[data-tiru-layout-column="${to.column}"]`).boundingBox())!;
  const below = to.below ? (await layoutView(page).locator('.tiru-persistent-layout-block', { hasText: to.below }).boundingBox())! : null;
  await page.mouse.move(start.x + start.width / 2, start.y + start.height / 2);
  await page.mouse.down();
  await page.mouse.move(start.x + 10, start.y + 10, { steps: 3 });
  const targetY = below ? below.y + below.height - 2 : column.y + column.height - 2;
  await page.mouse.move(column.x + column.width / 2, targetY, { steps: 5 });
  await expect.poll(() => layoutView(page).locator('.tiru-persistent-layout-drop-indicator').count()).toBe(1);
  await page.mouse.up();
}

test('dragging a handle moves blocks between columns; a column left empty keeps the empty block, which a later drop replaces', async () => {
  const { page, path } = await editingMarkdown(harness, `# L\n\n${layoutSource('5000,5000', ['<p>A</p>', '<p>B</p>'], ['<p>C</p>'])}\n\nend\n`);
  // Back onto its own place: no indicator; Escape ends the drag with nothing moved.
  const handle = (await layoutView(page).locator('.tiru-persistent-layout-block', { hasText: 'A' }).locator('.tiru-persistent-layout-drag-handle').boundingBox())!;
  await page.mouse.move(handle.x + 4, handle.y + 4);
  await page.mouse.down();
  await page.mouse.move(handle.x + 4, handle.y + 12, { steps: 3 });
  await expect.poll(() => layoutView(page).getAttribute('data-dragging')).toBe('true');
  await expect(layoutView(page).locator('.tiru-persistent-layout-drop-indicator').count()).resolves.toBe(0);
  await page.mouse.move(handle.x + 300, handle.y + 4, { steps: 3 });
  await page.keyboard.press('Escape');
  await page.mouse.up();
  await expect.poll(() => layoutView(page).getAttribute('data-dragging')).toBe(null);
  await expect(columnTexts(page)).resolves.toEqual([['A', 'B'], ['C']]);
  // The press opened the layout's toolbar.
  await page.keyboard.press('Escape');
  await expect.poll(() => toolbar(page).count()).toBe(0);

  await dragHandle(page, 'C', { column: 0, below: 'A' });
  await expect.poll(() => columnTexts(page)).toEqual([['A', 'C', 'B'], ['']]);
  await expect(layoutView(page).locator('.is-layout-drag-selected').textContent()).resolves.toBe('⠿C');
  await dragHandle(page, 'B', { column: 1 });
  await expect.poll(() => columnTexts(page)).toEqual([['A', 'C'], ['B']]);
  // Undo from the focused handle, which keeps the focus on a handle of the layout.
  await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Move block 1 in column 2');
  await page.keyboard.press('Control+z');
  await expect.poll(() => columnTexts(page)).toEqual([['A', 'C', 'B'], ['']]);
  await expect(page.evaluate(() => document.activeElement?.classList.contains('tiru-persistent-layout-drag-handle'))).resolves.toBe(true);
  await page.keyboard.press('Control+Shift+z');
  await expect.poll(() => columnTexts(page)).toEqual([['A', 'C'], ['B']]);
  await expect.poll(() => savedText(page, path)).toBe(`# L\n\n${layoutSource('5000,5000', ['<p>A</p>', '<p>C</p>'], ['<p>B</p>'])}\n\nend\n`);
});

test('a layout 600 px wide is stacked, one 700 px wide shows its columns', async () => {
  const { page } = await editingMarkdown(harness, `# L\n\n${layoutSource('5000,5000', ['<p>A</p>'], ['<p>B</p>'])}\n`);
  for (const [width, stacked] of [[600, 'true'], [700, null]] as const) {
    await layoutView(page).evaluate((element, px) => { (element as HTMLElement).style.width = `${px}px`; }, width);
    await expect.poll(() => layoutView(page).getAttribute('data-stacked')).toBe(stacked);
  }
});

// Tables on the real block editor: upgrading a GFM table and the way back, the GFM column
// resize, and the advanced table's cell selection, merge, split, backgrounds, cell blocks and
// column handles; each saved and read back.
import type { Locator, Page } from 'playwright-core';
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

const toolbar = (page: Page) => page.locator('.editor-node-toolbar');
const notice = (page: Page) => page.locator('.tiru-editor-notice');
const action = (page: Page, id: string) => toolbar(page).locator(`[data-action="${id}"]`);
const cell = (page: Page, section: 'head' | 'body', row: number, column: number) =>
  blockEditor(page).locator(`[data-tiru-table-section="${section}"][data-tiru-table-row="${row}"][data-tiru-table-column="${column}"]`);

// A 3-column island: header a b c, body rows 1 2 3 and 4 5 6.
const ISLAND = [
  '<table data-tiru-table="1">', '  <colgroup>', '    <col data-tiru-width="3334">', '    <col data-tiru-width="3333">', '    <col data-tiru-width="3333">', '  </colgroup>',
  '  <thead>', '    <tr><th><p>a</p></th><th><p>b</p></th><th><p>c</p></th></tr>', '  </thead>',
  '  <tbody>', '    <tr><td><p>1</p></td><td><p>2</p></td><td><p>3</p></td></tr>', '    <tr><td><p>4</p></td><td><p>5</p></td><td><p>6</p></td></tr>', '  </tbody>',
  '</table>',
].join('\n');

async function save(page: Page): Promise<void> {
  await blockEditor(page).focus();
  await page.keyboard.press('Control+s');
}

async function center(locator: Locator): Promise<{ x: number; y: number }> {
  const box = (await locator.boundingBox())!;
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// The saved file, opened again and saved after an edit elsewhere, keeps the table exactly.
async function reopensIdentical(saved: string): Promise<void> {
  const { page, path } = await editingMarkdown(harness, saved);
  await caretAfter(page, 'after');
  await page.keyboard.type('!');
  await save(page);
  await expect.poll(() => diskText(page, path)).toBe(saved.replace('after\n', 'after!\n'));
}

test('a GFM table upgrades behind its confirmation, one Undo restores it, and the downgrade gives it back', async () => {
  const original = '# T\n\n| a | b | c |\n| - | - | - |\n| 1 | **2** | 3 |\n\nafter\n';
  const { page, path } = await editingMarkdown(harness, original);
  await blockEditor(page).locator('td', { hasText: '1' }).click();
  await expect.poll(() => blockEditor(page).locator('td', { hasText: '1' }).getAttribute('aria-label')).toBe('Table cell 2, 1 selected');
  await expect(page.locator('.editor-table-cell-selection-overlay').getAttribute('aria-label')).resolves.toBe('Table cell 2, 1 selected');
  await action(page, 'table-upgrade').click();
  const confirm = page.getByRole('dialog', { name: 'Confirm advanced table upgrade' });
  await expect(confirm.textContent()).resolves.toContain('one Undo restores the exact GFM table.');
  await confirm.getByRole('button', { name: 'Cancel' }).click();
  await expect.poll(() => action(page, 'row-after').isVisible()).toBe(true);
  await action(page, 'table-upgrade').click();
  await page.getByRole('button', { name: 'Upgrade this table' }).click();
  await expect.poll(() => notice(page).textContent()).toBe('Current table upgraded · Undo restores GFM');
  await expect.poll(() => page.locator('.editor-table-cell-selection-overlay').count()).toBe(0);
  await save(page);
  await expect.poll(() => diskText(page, path)).toContain('<col data-tiru-width="3334">\n    <col data-tiru-width="3333">\n    <col data-tiru-width="3333">');
  await expect(diskText(page, path)).resolves.toContain('<td><p><strong>2</strong></p></td>');

  await page.keyboard.press('Control+z');
  await save(page);
  await expect.poll(() => diskText(page, path)).toBe(original);

  await page.keyboard.press('Control+Shift+z');
  await cell(page, 'body', 0, 0).click();
  await action(page, 'table-downgrade').click();
  const downgrade = page.getByRole('dialog', { name: 'Confirm GFM downgrade' });
  await expect(downgrade.textContent()).resolves.toContain('GFM cannot preserve: inline cell formatting. Text remains in visual order.');
  await downgrade.getByRole('button', { name: 'Confirm downgrade' }).click();
  await expect.poll(() => notice(page).textContent()).toBe('Current table downgraded');
  await save(page);
  await expect.poll(() => diskText(page, path)).toBe(original.replace('**2**', '2'));
});

test('a GFM column boundary dragged 2 px changes nothing; 3 px keeps the widths as an advanced table', async () => {
  const original = '# T\n\n| a | b |\n| :-: | - |\n| 1 | 2 |\n\nafter\n';
  const { page, path } = await editingMarkdown(harness, original);
  const first = (await blockEditor(page).locator('th').first().boundingBox())!;
  const handle = page.locator('.tiru-gfm-table-resize-handle');
  const drag = async (dx: number) => {
    await page.mouse.move(first.x + first.width / 2, first.y + first.height / 2);
    await page.mouse.move(first.x + first.width - 1, first.y + first.height / 2);
    await expect.poll(() => handle.isVisible()).toBe(true);
    const start = await center(handle);
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    await page.mouse.move(start.x + dx, start.y, { steps: 4 });
    await page.mouse.up();
  };
  await drag(2);
  await expect(blockEditor(page).locator('[data-tiru-advanced-table-view]').count()).resolves.toBe(0);
  const [left, right] = await blockEditor(page).locator('th').evaluateAll((cells) => cells.map((cell) => cell.getBoundingClientRect().width));
  await drag(3);
  await expect.poll(() => notice(page).textContent()).toBe('Column widths saved · centered / right-aligned columns are now left-aligned · Undo restores');
  await save(page);
  // The same largest-remainder split the editor makes of the dragged pixel widths.
  const exact = [left! + 3, right! - 3].map((width) => (10000 * width) / (left! + right!));
  const units = exact.map(Math.floor);
  units[exact[0]! % 1 >= exact[1]! % 1 ? 0 : 1]! += 10000 - units[0]! - units[1]!;
  await expect.poll(() => diskText(page, path)).toContain(`<col data-tiru-width="${units[0]}">\n    <col data-tiru-width="${units[1]}">`);
  const saved = (await diskText(page, path))!;
  await reopensIdentical(saved);
});

test('cells selected by a drag merge, Shift+click across sections selects one cell, and split gives the cells back', async () => {
  const original = `# T\n\n${ISLAND}\n\nafter\n`;
  const { page, path } = await editingMarkdown(harness, original);
  await cell(page, 'body', 0, 0).click();
  await expect.poll(() => toolbar(page).locator('.editor-node-toolbar__header').textContent()).toContain('Advanced table Body 1 × 1 · 1 selected');
  await expect(action(page, 'table-merge').isDisabled()).resolves.toBe(true);
  await expect(action(page, 'table-merge').getAttribute('title')).resolves.toBe('Select at least two cells');

  const from = await center(cell(page, 'body', 0, 0));
  const to = await center(cell(page, 'body', 1, 1));
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 5 });
  await expect.poll(() => blockEditor(page).locator('.tiru-table-cell-selected').count()).toBe(4);
  await page.mouse.up();
  await expect.poll(() => toolbar(page).locator('.editor-node-toolbar__header').textContent()).toContain('Body 2 × 2 · 4 selected');
  await action(page, 'table-merge').click();
  await expect.poll(() => notice(page).textContent()).toBe('Selection merged · Undo restores it');
  await expect.poll(() => cell(page, 'body', 0, 0).getAttribute('data-tiru-table-rowspan')).toBe('2');

  // Shift+click from a head cell onto a body cell selects only the body cell.
  await cell(page, 'head', 0, 2).click();
  await cell(page, 'body', 0, 2).click({ modifiers: ['Shift'] });
  await expect.poll(() => action(page, 'table-merge').getAttribute('title')).toBe('Select at least two cells');
  // The whole body holds the merged cell, so it may merge again.
  await cell(page, 'body', 0, 0).click({ position: { x: 8, y: 8 } });
  await cell(page, 'body', 1, 2).click({ modifiers: ['Shift'] });
  await expect.poll(() => action(page, 'table-merge').isDisabled()).toBe(false);
  await page.keyboard.press('Escape');

  await save(page);
  await expect.poll(() => diskText(page, path)).toContain('<tr><td colspan="2" rowspan="2"><p>1</p><p>2</p><p>4</p><p>5</p></td><td><p>3</p></td></tr>');
  await cell(page, 'body', 0, 0).click({ position: { x: 8, y: 8 } });
  await action(page, 'table-split').click();
  await expect.poll(() => notice(page).textContent()).toBe('Cell split · Undo restores it');
  await save(page);
  await expect.poll(() => diskText(page, path)).toContain('<tr><td><p>1</p><p>2</p><p>4</p><p>5</p></td><td><p></p></td><td><p>3</p></td></tr>\n    <tr><td><p></p></td><td><p></p></td><td><p>6</p></td></tr>');
});

test('a rectangle through a merged cell names the whole merged cell; the table downgrades to paragraphs', async () => {
  const merged = ISLAND.replace('<tr><td><p>1</p></td><td><p>2</p></td>', '<tr><td colspan="2"><p>1</p></td>');
  const { page, path } = await editingMarkdown(harness, `# T\n\n${merged}\n\nafter\n`);
  await cell(page, 'body', 1, 1).click();
  await cell(page, 'body', 0, 2).click({ modifiers: ['Shift'] });
  await expect.poll(() => action(page, 'table-merge').getAttribute('title')).toBe('Select the whole existing merged cell');
  await action(page, 'table-downgrade').click();
  await expect(page.getByRole('dialog', { name: 'Confirm GFM downgrade' }).textContent()).resolves.toContain('GFM cannot preserve: merged cells. Text remains in visual order.');
  await page.getByRole('button', { name: 'Confirm downgrade' }).click();
  await save(page);
  await expect.poll(() => diskText(page, path)).toBe('# T\n\na\n\nb\n\nc\n\n1\n\n3\n\n4\n\n5\n\n6\n\nafter\n');
});

test('backgrounds and cell blocks are edited from their panels and saved', async () => {
  const { page, path } = await editingMarkdown(harness, `# T\n\n${ISLAND}\n\nafter\n`);
  await cell(page, 'body', 0, 0).click();
  await cell(page, 'body', 0, 1).click({ modifiers: ['Shift'] });
  await action(page, 'table-background').click();
  const picker = page.getByRole('dialog', { name: 'Cell background' });
  await picker.getByRole('button', { name: 'red cell background' }).click();
  await expect.poll(() => notice(page).textContent()).toBe('Cell background updated');

  await cell(page, 'body', 0, 0).click();
  await action(page, 'table-background').click();
  await expect(page.getByRole('button', { name: 'red cell background' }).getAttribute('aria-pressed')).resolves.toBe('true');
  await page.getByRole('button', { name: 'red cell background' }).click();
  await expect.poll(() => notice(page).textContent()).toBe('This table selection already changed');

  await cell(page, 'body', 1, 2).click();
  await action(page, 'table-blocks').click();
  const blocks = page.getByRole('dialog', { name: 'Cell blocks' });
  await expect(blocks.getByRole('button', { name: 'Move block 1 up' }).isDisabled()).resolves.toBe(true);
  await blocks.getByRole('button', { name: 'Code', exact: true }).click();
  await expect.poll(() => notice(page).textContent()).toBe('Cell block inserted');
  await cell(page, 'body', 1, 2).click();
  await action(page, 'table-blocks').click();
  await page.getByRole('button', { name: 'Edit block 1' }).click();
  const input = page.getByRole('textbox', { name: 'Cell block text' });
  await input.fill('six < 7');
  await page.getByRole('button', { name: 'Save block' }).click();
  await expect.poll(() => notice(page).textContent()).toBe('Cell block updated');
  await cell(page, 'body', 1, 2).click();
  await action(page, 'table-blocks').click();
  await page.getByRole('button', { name: 'Move block 2 up' }).click();
  await expect.poll(() => notice(page).textContent()).toBe('Cell block moved');

  await save(page);
  await expect.poll(() => diskText(page, path)).toContain('<tr><td data-tiru-cell-bg="red"><p>1</p></td><td data-tiru-cell-bg="red"><p>2</p></td><td><p>3</p></td></tr>');
  const saved = (await diskText(page, path))!;
  expect(saved).toContain('<td><pre><code>New content</code></pre><p>six &lt; 7</p></td>');
  await reopensIdentical(saved);
});

test('column handles resize by pointer and by keys, and undo keeps the focus on the handle', async () => {
  const { page, path } = await editingMarkdown(harness, `# T\n\n${ISLAND}\n\nafter\n`);
  const handle = blockEditor(page).getByRole('separator', { name: 'Resize column 1' });
  await expect(handle.getAttribute('aria-valuenow')).resolves.toBe('3334');
  await expect(handle.getAttribute('aria-valuemax')).resolves.toBe('6666');
  await handle.focus();
  await page.keyboard.press('ArrowRight');
  await expect.poll(() => blockEditor(page).getByRole('separator', { name: 'Resize column 1' }).getAttribute('aria-valuenow')).toBe('3584');
  await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('data-tiru-table-resize-boundary'))).toBe('0');
  await page.keyboard.press('Control+z');
  await expect.poll(() => blockEditor(page).getByRole('separator', { name: 'Resize column 1' }).getAttribute('aria-valuenow')).toBe('3334');
  await expect(page.evaluate(() => document.activeElement?.getAttribute('data-tiru-table-resize-boundary'))).resolves.toBe('0');

  const start = await center(blockEditor(page).getByRole('separator', { name: 'Resize column 2' }));
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(start.x - 60, start.y, { steps: 4 });
  await page.mouse.up();
  await expect.poll(() => blockEditor(page).getByRole('separator', { name: 'Resize column 2' }).getAttribute('aria-valuenow')).not.toBe('3333');
  await save(page);
  await expect.poll(() => diskText(page, path)).toContain('<col data-tiru-width="3334">');
  await expect(diskText(page, path)).resolves.not.toContain('<col data-tiru-width="3333">\n    <col data-tiru-width="3333">');
});

test('a two-column advanced table in a narrow view keeps 96 px columns and overflows', async () => {
  const two = ISLAND.replace('<col data-tiru-width="3334">\n    <col data-tiru-width="3333">\n    <col data-tiru-width="3333">', '<col data-tiru-width="5000">\n    <col data-tiru-width="5000">')
    .replaceAll('<th><p>c</p></th>', '').replaceAll('<td><p>3</p></td>', '').replaceAll('<td><p>6</p></td>', '');
  const { page } = await editingMarkdown(harness, `# T\n\n${two}\n\nafter\n`);
  await page.setViewportSize({ width: 200, height: 600 });
  const view = blockEditor(page).locator('[data-tiru-advanced-table-view]');
  await view.evaluate((element: HTMLElement) => {
    element.style.width = '150px';
  });
  await expect.poll(() => view.locator('.tiru-advanced-table-canvas').getAttribute('data-overflowing')).toBe('true');
  await expect(view.locator('table').evaluate((table: HTMLElement) => table.style.width)).resolves.toBe('192px');
});

test('a table as wide as its view keeps its right border inside the canvas, with nothing to scroll', async () => {
  const { page } = await editingMarkdown(harness, `# T\n\n${ISLAND}\n\nafter\n`);
  const canvas = blockEditor(page).locator('.tiru-advanced-table-canvas');
  await expect.poll(() => canvas.getAttribute('data-overflowing')).toBe('false');
  await expect(canvas.evaluate((element) => ({
    scroll: element.scrollWidth - element.clientWidth,
    past: element.querySelector('table')!.getBoundingClientRect().right - element.getBoundingClientRect().right,
  }))).resolves.toEqual({ scroll: 0, past: 0 });
});

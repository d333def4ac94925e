// The node toolbar on the real block editor: a code block's language, wrap and closing, a
// table's rows, columns and alignment, and deleting a node; saved.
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

const toolbar = (page: Page) => page.locator('.editor-node-toolbar');
const notice = (page: Page) => page.locator('.tiru-editor-notice');

async function openOn(page: Page, code: string): Promise<void> {
  await blockEditor(page).locator('.milkdown-code-block .cm-line', { hasText: code }).click();
  await expect.poll(() => toolbar(page).getAttribute('aria-label')).toBe('Code block actions');
}

test('an unknown language is offered first as kept; Python rewrites only its fence line, and that survives a later edit', async () => {
  const original = '# Code\n\n    indented\n\n$$\nx\n$$\n\n> ~~~mermaidx  title\n> graph\n> ~~~\n\n```js\nlet a\n```\n\n*   odd list\n\nend\n';
  const { page, path } = await editingMarkdown(harness, original);
  await openOn(page, 'graph');
  await toolbar(page).getByRole('button', { name: 'Language · mermaidx' }).click();
  const picker = page.getByRole('dialog', { name: 'Choose code language' });
  await expect.poll(() => picker.locator('[aria-selected="true"]').textContent()).toBe('mermaidxUnknown · preserved');
  await expect(picker.getByRole('option').nth(1).getAttribute('aria-selected')).resolves.toBe('true');
  await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Search code languages');
  await page.keyboard.type('python');
  await picker.getByRole('option', { name: 'Python', exact: true }).click();
  await expect.poll(() => notice(page).textContent()).toBe('Code language updated');
  await expect(toolbar(page).count()).resolves.toBe(0);
  await blockEditor(page).focus();
  await page.keyboard.press('Control+s');
  const retagged = original.replace('mermaidx', 'Python');
  await expect.poll(() => diskText(page, path)).toBe(retagged);

  await caretAfter(page, 'end');
  await page.keyboard.type('!');
  await page.keyboard.press('Control+s');
  await expect.poll(() => diskText(page, path)).toBe(retagged.replace('end\n', 'end!\n'));
});

test('wrap marks only the view, Cancel returns to the actions, and Escape or a press elsewhere closes the toolbar', async () => {
  const { page, path } = await editingMarkdown(harness, '# Code\n\n```js\nlet a\n```\n\nafter\n');
  await openOn(page, 'let a');
  const block = blockEditor(page).locator('.milkdown-code-block');
  await expect(block.getAttribute('aria-current')).resolves.toBe('true');
  await toolbar(page).getByRole('button', { name: 'Wrap' }).click();
  await expect.poll(() => block.getAttribute('data-tiru-wrap')).toBe('true');
  await expect(toolbar(page).getByRole('button', { name: 'Wrap' }).getAttribute('aria-pressed')).resolves.toBe('true');
  await expect.poll(() => notice(page).textContent()).toBe('Code wrapping on · view only');
  await toolbar(page).getByRole('button', { name: 'Language · js' }).click();
  await toolbar(page).getByRole('button', { name: 'Cancel' }).click();
  await expect.poll(() => toolbar(page).getByRole('button', { name: 'Copy code' }).isVisible()).toBe(true);
  await page.keyboard.press('Escape');
  await expect.poll(() => toolbar(page).count()).toBe(0);
  await expect(block.getAttribute('aria-current')).resolves.toBe(null);

  await openOn(page, 'let a');
  await blockEditor(page).locator('p', { hasText: 'after' }).click();
  await expect.poll(() => toolbar(page).count()).toBe(0);
  await page.keyboard.press('Control+s');
  await expect.poll(() => diskText(page, path)).toBe('# Code\n\n```js\nlet a\n```\n\nafter\n');
});

test('on a two-row table no row can be deleted and the header has no row above; alignment and rows are saved', async () => {
  const { page, path } = await editingMarkdown(harness, '# T\n\n| a | b |\n| - | - |\n| 1 | 2 |\n\nafter\n');
  const action = (id: string) => toolbar(page).locator(`[data-action="${id}"]`);
  await blockEditor(page).locator('td', { hasText: '1' }).click();
  await expect.poll(() => toolbar(page).getAttribute('aria-label')).toBe('Table actions · body row 1 · column 1 · default');
  await expect(action('delete-row').isDisabled()).resolves.toBe(true);
  await expect(action('row-before').isDisabled()).resolves.toBe(false);
  await blockEditor(page).locator('th', { hasText: 'b' }).click();
  await expect.poll(() => toolbar(page).getAttribute('aria-label')).toBe('Table actions · header row · column 2 · default');
  await expect(action('row-before').isDisabled()).resolves.toBe(true);
  await expect(action('delete-row').isDisabled()).resolves.toBe(true);
  await action('align-center').click();
  await expect.poll(() => toolbar(page).count()).toBe(0);

  await blockEditor(page).locator('td', { hasText: '2' }).click();
  await expect.poll(() => action('align-center').getAttribute('aria-pressed')).toBe('true');
  await action('row-after').click();
  await expect.poll(() => blockEditor(page).locator('tr').count()).toBe(3);
  await blockEditor(page).focus();
  await page.keyboard.press('Control+s');
  await expect.poll(() => diskText(page, path)).toMatch(/^# T\n\n\| a +\| +b +\|\n\| -+ \| :-+: \|\n\| 1 +\| +2 +\|\n\| +\| +\|\n\nafter\n$/);
});

test('Delete removes the table the toolbar was opened on', async () => {
  const { page, path } = await editingMarkdown(harness, '# T\n\n| a | b |\n| - | - |\n| 1 | 2 |\n\nafter\n');
  await blockEditor(page).locator('td', { hasText: '1' }).click();
  await toolbar(page).getByRole('button', { name: 'Delete', exact: true }).click();
  await expect.poll(() => notice(page).textContent()).toBe('Node deleted');
  await expect(blockEditor(page).locator('table').count()).resolves.toBe(0);
  await page.keyboard.press('Control+s');
  await expect.poll(() => diskText(page, path)).toBe('# T\n\nafter\n');
});

// The selection toolbar's menus on the real block editor: block type, alignment, colours,
// the link form and their keys, with what each writes into the file.
import type { Page } from 'playwright-core';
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

const shell = (page: Page) => page.locator('[data-tiru-selection-shell="true"]');
const action = (page: Page, id: string) => shell(page).locator(`:scope > [data-selection-action="${id}"]`);
const openMenu = async (page: Page, id: string) => {
  await action(page, id).click();
  await expect.poll(() => action(page, id).getAttribute('aria-expanded')).toBe('true');
};

// Selects from the start of the block holding `from` to the end of the block holding `to`.
async function selectBlocks(page: Page, from: string, to: string): Promise<void> {
  await blockEditor(page).evaluate((root, [first, last]) => {
    const find = (text: string) => Array.from(root.querySelectorAll('p, h1, h2, h3, h4, h5, h6, li > p')).find((node) => node.textContent === text)!;
    const range = document.createRange();
    range.setStart(find(first!).firstChild!, 0);
    const end = find(last!).firstChild!;
    range.setEnd(end, end.textContent!.length);
    const selection = window.getSelection()!;
    selection.removeAllRanges();
    selection.addRange(range);
  }, [from, to]);
  await expect.poll(() => shell(page).getAttribute('data-show')).toBe('true');
}

test('a paragraph and a heading show "Mixed types" with every type disabled', async () => {
  const { page } = await editingMarkdown(harness, '# Notes\n\nplain words\n\n## Second\n');
  await blockEditor(page).click();
  await selectBlocks(page, 'plain words', 'Second');
  await expect.poll(() => action(page, 'block-type').getAttribute('aria-label')).toBe('Block type: Mixed types');
  await openMenu(page, 'block-type');
  const menu = page.getByRole('menu', { name: 'Convert block type' });
  await expect(menu.getByRole('status').textContent()).resolves.toBe('Select blocks of one type to convert them safely');
  const disabled = await menu.locator(':scope > button, :scope > div > button').evaluateAll((items) => items.map((item) => (item as HTMLButtonElement).disabled));
  expect(disabled.length).toBeGreaterThan(0);
  expect(disabled.every(Boolean)).toBe(true);
});

test('two of four bullets become a numbered list from the type menu, and the file keeps both bullet parts', async () => {
  const { page, path } = await editingMarkdown(harness, '# Notes\n\n- a1\n- b2\n- c3\n- d4\n');
  await blockEditor(page).click();
  await selectBlocks(page, 'b2', 'c3');
  await expect.poll(() => action(page, 'block-type').getAttribute('aria-label')).toBe('Block type: Bullet list');
  await openMenu(page, 'block-type');
  await expect(page.getByRole('menuitem', { name: 'Bullet list' }).isDisabled()).resolves.toBe(true);
  await page.getByRole('menuitem', { name: 'Numbered list' }).click();
  await expect.poll(() => page.getByRole('menu', { name: 'Convert block type' }).isVisible()).toBe(false);
  await page.keyboard.press('Control+s');
  await expect.poll(() => diskText(page, path)).toBe('# Notes\n\n- a1\n\n1. b2\n2. c3\n\n- d4\n');
});

test('centre alignment writes the wrapper; the menu checks the current value', async () => {
  const { page, path } = await editingMarkdown(harness, '# Notes\n\nmiddle words\n');
  await blockEditor(page).click();
  await selectBlocks(page, 'middle words', 'middle words');
  await openMenu(page, 'alignment');
  await expect(page.getByRole('menuitemradio', { name: 'Left align' }).getAttribute('aria-checked')).resolves.toBe('true');
  await expect(page.getByRole('menuitem', { name: 'Increase indent' }).isDisabled()).resolves.toBe(true);
  await page.getByRole('menuitemradio', { name: 'Center align' }).click();
  await expect.poll(() => action(page, 'alignment').getAttribute('aria-label')).toBe('Alignment: Center align');
  await page.keyboard.press('Control+s');
  await expect.poll(() => diskText(page, path)).toBe('# Notes\n\n<div data-tiru-align="center">\n\nmiddle words\n\n</div>\n');
});

test('the colour menu has 8 text and 16 background swatches; Tab wraps and Escape returns to its button', async () => {
  const { page, path } = await editingMarkdown(harness, '# Notes\n\nsome colour\n');
  await blockEditor(page).click();
  await selectBlocks(page, 'some colour', 'some colour');
  await openMenu(page, 'text-color');
  const menu = page.getByRole('menu', { name: 'Text and background color' });
  await expect(menu.locator('[data-section="text-color"] [role="menuitemradio"]').count()).resolves.toBe(8);
  await expect(menu.locator('[data-section="background-color"] [role="menuitemradio"]').count()).resolves.toBe(16);
  await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Text color: Default');
  await page.getByRole('menuitem', { name: 'Restore default' }).focus();
  await page.keyboard.press('Tab');
  await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Text color: Default');
  await page.getByRole('menuitemradio', { name: 'Text color: Red' }).click();
  await expect.poll(() => page.getByRole('menuitemradio', { name: 'Text color: Red' }).getAttribute('aria-checked')).toBe('true');
  await page.keyboard.press('Escape');
  await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('data-selection-action'))).toBe('text-color');
  await expect(menu.isVisible()).resolves.toBe(false);
  await page.keyboard.press('Control+s');
  await expect.poll(() => diskText(page, path)).toBe('# Notes\n\n<span data-tiru-text-color="red" style="color:#d83931">some colour</span>\n');
});

test('the link form confirms only a non-blank address and links the selection with a safe one', async () => {
  const { page, path } = await editingMarkdown(harness, '# Notes\n\nread this\n');
  await blockEditor(page).click();
  await selectBlocks(page, 'read this', 'read this');
  await openMenu(page, 'link');
  const field = page.getByRole('textbox', { name: 'Paste or enter a link' });
  const confirm = page.getByRole('button', { name: 'Confirm' });
  await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Paste or enter a link');
  await expect(confirm.isDisabled()).resolves.toBe(true);
  await field.fill('javascript:alert(1)');
  await field.press('Enter');
  await expect(field.isVisible()).resolves.toBe(true);
  await field.fill('  https://example.com/page  ');
  await confirm.click();
  await expect.poll(() => field.isVisible()).toBe(false);
  await page.keyboard.press('Control+s');
  await expect.poll(() => diskText(page, path)).toBe('# Notes\n\n[read this](https://example.com/page)\n');
});

test('the toolbar hides while the pointer presses and shows after a drag; a plain click dismisses it', async () => {
  const { page } = await editingMarkdown(harness, '# Notes\n\nplain words here\n');
  const host = page.locator('[data-tiru-view="BlockEditor"] .milkdown');
  const hasClass = (name: string) => host.evaluate((element, wanted) => element.classList.contains(wanted), name);
  const box = (await blockEditor(page).locator('p', { hasText: 'plain words' }).boundingBox())!;
  const y = box.y + box.height / 2;
  await page.mouse.move(box.x + 2, y);
  await page.mouse.down();
  await expect.poll(() => hasClass('selection-toolbar-pointer-selecting')).toBe(true);
  await expect(shell(page).getAttribute('data-tiru-selection-hidden')).resolves.toBe('');
  await expect(shell(page).getAttribute('aria-hidden')).resolves.toBe('true');
  await page.mouse.move(box.x + 60, y, { steps: 4 });
  await page.mouse.up();
  await expect.poll(() => hasClass('selection-toolbar-ready')).toBe(true);
  await expect(hasClass('selection-toolbar-has-text')).resolves.toBe(true);
  await expect(hasClass('selection-toolbar-pointer-selecting')).resolves.toBe(false);
  await expect.poll(() => shell(page).getAttribute('data-tiru-selection-hidden')).toBe(null);
  await expect(shell(page).evaluate((element) => (element as HTMLElement).inert)).resolves.toBe(false);
  await page.mouse.click(box.x + 80, y);
  await expect.poll(() => hasClass('selection-toolbar-ready')).toBe(false);
  await expect(shell(page).getAttribute('data-tiru-selection-hidden')).resolves.toBe('');
});

// The selection toolbar's menus on the real block editor: block type, alignment, colours,
// the link form and their keys, with what each writes into the file.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { blockEditor, diskText, editingMarkdown, selectEverything } from './block_editor_page.ts';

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

const toolbar = (page: Page) => page.locator('.milkdown-toolbar');
const LONG = `# T\n\n${Array.from({ length: 40 }, (_, at) => `line ${at}`).join('\n\n')}\n`;

// Where the caret stands at the end of the text of the block showing `text`.
const caretAtEnd = (page: Page, text: string) =>
  blockEditor(page).getByText(text, { exact: true }).evaluate((block) => {
    const node = block.lastChild as Text;
    const range = document.createRange();
    range.setStart(node, node.length);
    const { left, top, bottom } = range.getClientRects()[0]!;
    return { left, top, bottom };
  });

// The framework shows its toolbar for any text selection; here it is kept from doing so,
// as it is for a whole-document selection.
const keepFrameworkToolbarHidden = (page: Page) =>
  toolbar(page).evaluate((element) => {
    new MutationObserver(() => {
      if (element.dataset.show === 'true') element.dataset.show = 'false';
    }).observe(element, { attributes: true, attributeFilter: ['data-show'] });
  });

test.each([
  {
    name: 'above the caret, centred on it',
    markdown: '# T\n\nfirst words\n\nlast words\n',
    click: 'first words',
    caret: 'last words',
    centred: true,
    select: selectEverything,
    top: (caret: { top: number; bottom: number }, height: number) => caret.top - 10 - height,
  },
  {
    name: '8 px inside the window when the caret is below it',
    markdown: LONG,
    click: 'line 0',
    caret: 'line 39',
    centred: true,
    select: selectEverything,
    top: (_caret: { top: number; bottom: number }, height: number, windowHeight: number) => windowHeight - 8 - height,
  },
  {
    name: 'below the caret when there is no room above',
    markdown: LONG,
    click: 'line 20',
    caret: 'line 20',
    // kept from showing, the framework's toolbar changes its width after the placement, so
    // only the vertical rule is checked
    centred: false,
    // the line scrolled up under the window's top, then selected whole by Ctrl+A
    select: async (page: Page) => {
      await keepFrameworkToolbarHidden(page);
      await blockEditor(page).getByText('line 20', { exact: true }).evaluate((line) => {
        const canvas = line.closest<HTMLElement>('.editor-canvas')!;
        canvas.scrollTop += line.getBoundingClientRect().top - 20;
      });
      await page.keyboard.press('Control+a');
    },
    top: (caret: { top: number; bottom: number }) => caret.bottom + 10,
  },
])('without the framework\'s own placement the toolbar stands $name', async ({ markdown, click, caret, centred, select, top }) => {
  const { page } = await editingMarkdown(harness, markdown);
  await blockEditor(page).getByText(click, { exact: true }).click();
  await select(page);
  await expect.poll(() => toolbar(page).getAttribute('data-tiru-fallback-position')).toBe('true');
  await expect(toolbar(page).getAttribute('data-show')).resolves.not.toBe('true');
  const [at, box, window] = await Promise.all([caretAtEnd(page, caret), toolbar(page).boundingBox(), page.evaluate(() => ({ width: innerWidth, height: innerHeight }))]);
  expect(Math.abs(box!.y - top(at, box!.height, window.height))).toBeLessThan(1);
  if (centred) expect(Math.abs(box!.x + box!.width / 2 - at.left)).toBeLessThan(1);
  expect(Math.min(box!.x, box!.y, window.width - box!.x - box!.width, window.height - box!.y - box!.height)).toBeGreaterThanOrEqual(8);
});

// The slash insert menu, the block shortcuts and the appearance controls on the real block editor.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { blockEditor, caretAfter, clickGripBeside, diskText, editingMarkdown, expectSaved, OWN_COPY_TYPE, recordCopies, recordedCopies } from './block_editor_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

const menu = (page: Page) => page.locator('#tiru-slash-command-menu');
const optionIds = (page: Page) => menu(page).locator('[role="option"]').evaluateAll((options) => options.map((option) => option.id.replace('tiru-slash-command-', '')));
const activeOption = (page: Page) => blockEditor(page).getAttribute('aria-activedescendant');

test('typing a slash query lists matches; the keys move and Enter inserts, and the file saves it', async () => {
  const { page, path } = await editingMarkdown(harness, '# Notes\n\nfirst\n');
  await caretAfter(page, 'first');
  await page.keyboard.press('Enter');
  await page.keyboard.type('/h');
  await expect.poll(() => menu(page).isVisible()).toBe(true);
  await expect(optionIds(page).then((ids) => ids.slice(0, 6))).resolves.toEqual(['h1', 'h2', 'h3', 'h4', 'h5', 'h6']);
  await expect(blockEditor(page).getAttribute('aria-expanded')).resolves.toBe('true');
  await expect(blockEditor(page).getAttribute('aria-controls')).resolves.toBe('tiru-slash-command-menu');
  await expect(activeOption(page)).resolves.toBe('tiru-slash-command-h1');
  await page.keyboard.press('ArrowUp');
  await expect(activeOption(page)).resolves.toBe('tiru-slash-command-h1');
  await page.keyboard.press('ArrowDown');
  await expect(activeOption(page)).resolves.toBe('tiru-slash-command-h2');
  await page.keyboard.type('2');
  // a changed query starts again at the first result
  await expect.poll(() => activeOption(page)).toBe('tiru-slash-command-h2');
  await expect(menu(page).locator('[role="status"]').textContent()).resolves.toBe('1 result');
  await page.keyboard.press('Enter');
  await expect.poll(() => menu(page).isVisible()).toBe(false);
  await page.keyboard.type('Sub');
  await page.keyboard.press('Control+s');
  await expect.poll(() => diskText(page, path)).toBe('# Notes\n\nfirst\n\n## Sub\n');
});

test('a query that meets nothing says so; Escape closes the menu and the editor keeps the focus', async () => {
  const { page } = await editingMarkdown(harness, '# Notes\n\nfirst\n');
  await caretAfter(page, 'first');
  await page.keyboard.press('Enter');
  await page.keyboard.type('/zzz');
  await expect.poll(() => menu(page).textContent()).toContain('No command for “zzz” · Esc to close');
  await expect(menu(page).locator('[role="status"]').textContent()).resolves.toBe('0 results');
  await page.keyboard.press('Escape');
  await expect.poll(() => menu(page).isVisible()).toBe(false);
  await expect(blockEditor(page).evaluate((element) => element === document.activeElement)).resolves.toBe(true);
  await expect(blockEditor(page).getAttribute('aria-expanded')).resolves.toBeNull();
});

test.each([
  { name: 'a code block', markdown: '# T\n\n```\ncode\n```\n', after: 'code' },
  // The cell itself: the table's middle is its column boundary, where the resize handle sits.
  { name: 'a table cell', markdown: '# T\n\n| a | b |\n| - | - |\n| cell | d |\n', after: 'cell', cell: true },
  { name: 'the middle of a text', markdown: '# T\n\nsome words\n', after: 'some words', home: true },
])('a slash in $name opens no menu', async ({ markdown, after, home, cell }) => {
  const { page } = await editingMarkdown(harness, markdown);
  if (cell) {
    await blockEditor(page).locator('td', { hasText: after }).click();
    await page.keyboard.press('End');
  } else await caretAfter(page, after);
  if (home) await page.keyboard.press('Home');
  await page.keyboard.type('/');
  await page.waitForTimeout(100);
  await expect(menu(page).isVisible()).resolves.toBe(false);
  await expect(page.locator('.milkdown-slash-menu[data-show="true"]:not([data-tiru-suppressed])').count()).resolves.toBe(0);
});

test('a slash in the title of a new document opens no menu, in its body it does', async () => {
  const { page } = await harness.openPage('/');
  await page.locator('[data-tiru-view="HomeScreen"]').click();
  await blockEditor(page).waitFor();
  await page.keyboard.type('/');
  await page.waitForTimeout(100);
  await expect(menu(page).isVisible()).resolves.toBe(false);
  await page.keyboard.press('Backspace');
  await page.keyboard.type('Plans');
  await page.keyboard.press('Enter');
  await page.keyboard.type('/');
  await expect.poll(() => menu(page).isVisible()).toBe(true);
  await expect(optionIds(page)).resolves.toHaveLength(26);
});

test('an Enter that confirms an input method within 50 ms inserts nothing', async () => {
  const { page } = await editingMarkdown(harness, '# Notes\n\nfirst\n');
  await caretAfter(page, 'first');
  await page.keyboard.press('Enter');
  await page.keyboard.type('/h1');
  await expect.poll(() => menu(page).isVisible()).toBe(true);
  const inserted = await blockEditor(page).evaluate((editor) => {
    editor.dispatchEvent(new CompositionEvent('compositionend', { data: 'h1', bubbles: true }));
    const enter = new KeyboardEvent('keydown', { key: 'Enter', code: 'Enter', bubbles: true, cancelable: true });
    editor.dispatchEvent(enter);
    return !enter.defaultPrevented ? 'reached the editor' : editor.querySelectorAll('h1').length;
  });
  expect(inserted).toBe(1);
  await expect(menu(page).isVisible()).resolves.toBe(true);
  await page.waitForTimeout(80);
  await page.keyboard.press('Enter');
  await expect.poll(() => blockEditor(page).locator('h1').count()).toBe(2);
});

test('Table opens the size picker at 3 by 3; End and Enter insert a 9 by 9 table; Escape goes back to the option', async () => {
  const { page, path } = await editingMarkdown(harness, '# Notes\n\nfirst\n');
  await caretAfter(page, 'first');
  await page.keyboard.press('Enter');
  await page.keyboard.type('/table');
  await expect.poll(() => activeOption(page)).toBe('tiru-slash-command-table');
  await page.keyboard.press('Enter');
  const picker = menu(page).locator('.tiru-table-size-picker');
  await expect.poll(() => picker.locator('[role="status"]').textContent()).toBe('3 columns × 3 rows');
  await expect(picker.locator('.is-current').getAttribute('id')).resolves.toBe('tiru-table-size-3-3');
  await page.keyboard.press('Escape');
  await expect.poll(() => picker.count()).toBe(0);
  await expect(activeOption(page)).resolves.toBe('tiru-slash-command-table');
  await page.keyboard.press('Enter');
  await page.keyboard.press('ArrowRight');
  await expect.poll(() => picker.locator('[role="status"]').textContent()).toBe('4 columns × 3 rows');
  await page.keyboard.press('End');
  await page.keyboard.press('Enter');
  await expect.poll(() => blockEditor(page).locator('table tr').count()).toBe(9);
  await page.keyboard.type('x');
  await page.keyboard.press('Control+s');
  await expect.poll(() => diskText(page, path).then((text) => text?.split('\n').slice(4, 6))).toEqual(['| x |   |   |   |   |   |   |   |   |', '| - | - | - | - | - | - | - | - | - |']);
});

test('near the bottom of a short window the menu opens above the caret', async () => {
  const paragraphs = Array.from({ length: 30 }, (_, index) => `Line ${index}.`);
  const { page } = await editingMarkdown(harness, `# Long\n\n${paragraphs.join('\n\n')}\n`);
  await page.setViewportSize({ width: 1000, height: 560 });
  await blockEditor(page).locator('p', { hasText: 'Line 12.' }).evaluate((line) => line.scrollIntoView({ block: 'end' }));
  await caretAfter(page, 'Line 12.');
  await page.keyboard.press('Enter');
  await page.keyboard.type('/');
  await expect.poll(() => menu(page).isVisible()).toBe(true);
  const { caretTop, menuBottom, placement } = await page.evaluate(() => {
    const range = window.getSelection()!.getRangeAt(0);
    const box = document.getElementById('tiru-slash-command-menu')!;
    return { caretTop: range.getBoundingClientRect().top, menuBottom: box.getBoundingClientRect().bottom, placement: box.dataset.placement };
  });
  expect(placement).toBe('above');
  expect(menuBottom).toBeLessThanOrEqual(caretTop);
});

test('Ctrl+Shift+Up and Ctrl+D move and duplicate the caret block, never past the page title', async () => {
  const { page, path } = await editingMarkdown(harness, 'intro\n\n# Title\n\none\n\ntwo\n');
  await caretAfter(page, 'two');
  await page.keyboard.press('Control+Shift+ArrowUp');
  await expect.poll(() => page.locator('.tiru-editor-notice').textContent()).toBe('Block moved up');
  // the title is never moved, so "two" cannot pass it
  await page.keyboard.press('Control+Shift+ArrowUp');
  await page.keyboard.press('Control+d');
  await expect.poll(() => page.locator('.tiru-editor-notice').textContent()).toBe('1 block duplicated');
  await page.keyboard.type('!');
  await page.keyboard.press('Control+s');
  await expect.poll(() => diskText(page, path)).toBe('intro\n\n# Title\n\ntwo\n\n!two\n\none\n');
});

test('with blocks selected, Ctrl+D and Ctrl+Shift+Down act on the selected blocks, not the caret\'s', async () => {
  const { page, path } = await editingMarkdown(harness, '# Title\n\none\n\ntwo\n\nthree\n\nfour\n');
  const line = (text: string) => blockEditor(page).locator('p', { hasText: text });
  await caretAfter(page, 'four');
  await clickGripBeside(page, line('one'), ['Control']);
  await clickGripBeside(page, line('two'), ['Shift']);
  await expect.poll(() => blockEditor(page).locator('.block-selected-multi').count()).toBe(2);
  await page.keyboard.press('Control+Shift+ArrowDown');
  await expect.poll(() => page.locator('.tiru-editor-notice').textContent()).toBe('Block moved down');
  await expectSaved(page, path, '# Title\n\nthree\n\none\n\ntwo\n\nfour\n');
  await caretAfter(page, 'four');
  await clickGripBeside(page, line('three'), ['Control']);
  await page.keyboard.press('Control+d');
  await expect.poll(() => page.locator('.tiru-editor-notice').textContent()).toBe('1 block duplicated');
  await expectSaved(page, path, '# Title\n\nthree\n\nthree\n\none\n\ntwo\n\nfour\n');
});

test('the selection toolbar underlines and colours the background, and the file keeps the controlled tags', async () => {
  const { page, path } = await editingMarkdown(harness, '# Notes\n\nplain words here\n');
  await blockEditor(page).locator('p', { hasText: 'plain words here' }).dblclick();
  const underline = page.locator('[data-selection-action="underline"]');
  await underline.waitFor({ state: 'visible' });
  await underline.click();
  await page.locator('[data-selection-action="text-color"][aria-haspopup]').click();
  await page.getByRole('menuitemradio', { name: 'Background color: Yellow' }).click();
  await page.keyboard.press('Control+s');
  await expect
    .poll(() => diskText(page, path))
    .toMatch(/^# Notes\n\n(\w+ )*<u data-tiru-format="underline"><span data-tiru-background-color="yellow" style="background-color:#fff1b8">\w+<\/span><\/u>/);
});

test('Ctrl- and Shift-clicks on the grip select blocks, never the title; Ctrl+C copies them as Markdown and Delete removes them', async () => {
  const { page, path } = await editingMarkdown(harness, '# Title\n\none\n\n- two\n- more\n\nthree *em*\n\nfour\n');
  await recordCopies(page);
  const grip = page.locator('.milkdown-block-handle .operation-item').last();
  const clickGrip = async (text: string, modifier: 'Control' | 'Shift') => {
    await blockEditor(page).locator(':scope > *', { hasText: text }).first().hover();
    await grip.waitFor({ state: 'visible' });
    await expect.poll(async () => {
      const [gripBox, blockBox] = await Promise.all([grip.boundingBox(), blockEditor(page).locator(':scope > *', { hasText: text }).first().boundingBox()]);
      return gripBox !== null && blockBox !== null && Math.abs(gripBox.y - blockBox.y) < blockBox.height;
    }).toBe(true);
    await grip.click({ modifiers: [modifier] });
  };
  // beside the page title the handle hides, so the title cannot be picked from it
  await blockEditor(page).locator(':scope > *', { hasText: 'Title' }).first().hover();
  await expect.poll(() => page.locator('.milkdown-block-handle[data-tiru-beside-title]').count()).toBe(1);
  await expect(grip.isVisible()).resolves.toBe(false);
  await expect(blockEditor(page).locator('.block-selected-single, .block-selected-multi').count()).resolves.toBe(0);
  // the list between them joins as one block (beside a list the clicks would pick its items)
  await clickGrip('one', 'Control');
  await expect.poll(() => blockEditor(page).locator('.block-selected-single').count()).toBe(1);
  await expect.poll(() => page.locator('.editor-block-selection-overlay.is-single[role="status"]:visible').count()).toBe(1);
  await clickGrip('three', 'Shift');
  await expect.poll(() => blockEditor(page).locator('.block-selected-multi').count()).toBe(3);
  // one overlay per block, over its box widened by 4 px each side and 2 px above and below
  const overlays = page.locator('.editor-block-selection-overlay.block-selected-multi.is-multi');
  await expect.poll(() => overlays.count()).toBe(3);
  const [overlay, block] = await Promise.all([overlays.last().boundingBox(), blockEditor(page).locator('.block-selected-multi').last().boundingBox()]);
  expect([overlay!.x, overlay!.y, overlay!.width, overlay!.height]).toEqual([block!.x - 4, block!.y - 2, block!.width + 8, block!.height + 4]);
  await expect(page.locator('#tiru-block-state-status').textContent()).resolves.toBe('3 blocks selected');
  await page.keyboard.press('Control+c');
  await expect.poll(() => recordedCopies(page).then((copies) => copies.map(({ data }) => data['text/plain']))).toEqual(['one\n\n- two\n- more\n\nthree *em*']);
  const { data } = (await recordedCopies(page))[0]!;
  expect(data[OWN_COPY_TYPE]).toBeTruthy();
  expect(data['text/html']).toContain('<em>em</em>');
  await expect(page.locator('.tiru-editor-notice').textContent()).resolves.toBe('3 blocks copied');
  await page.keyboard.press('Delete');
  await expect.poll(() => page.locator('.tiru-editor-notice').textContent()).toBe('3 blocks deleted');
  await expect.poll(() => page.locator('.editor-block-selection-overlay').count()).toBe(0);
  await page.keyboard.press('Control+s');
  await expect.poll(() => diskText(page, path)).toBe('# Title\n\nfour\n');
});

test('the handle\'s "+" shows only beside an empty paragraph and opens the browse menu, which inserts the chosen block', async () => {
  const { page, path } = await editingMarkdown(harness, '# Title\n\none\n');
  const add = page.locator('.milkdown-block-handle .operation-item').first();
  await blockEditor(page).locator('p', { hasText: 'one' }).hover();
  await expect.poll(() => add.getAttribute('data-tiru-unavailable')).toBe('');
  await expect(add.isVisible()).resolves.toBe(false);
  await caretAfter(page, 'one');
  await page.keyboard.press('Enter');
  const empty = blockEditor(page).locator(':scope > p').last();
  await empty.hover();
  await add.waitFor({ state: 'visible' });
  await expect.poll(async () => {
    const [addBox, blockBox] = await Promise.all([add.boundingBox(), empty.boundingBox()]);
    return addBox !== null && blockBox !== null && Math.abs(addBox.y + addBox.height / 2 - (blockBox.y + blockBox.height / 2)) < blockBox.height;
  }).toBe(true);
  await expect(add.getAttribute('aria-label')).resolves.toBe('Add block');
  await add.click();
  const menu = page.getByRole('menu', { name: 'Browse insert blocks' });
  await expect(menu.locator('.tiru-browse-menu__title').textContent()).resolves.toBe('Add a block');
  await expect(menu.locator('.tiru-browse-menu__group-heading').allTextContents()).resolves.toEqual(['Common', 'Basics', 'Lists', 'Media & attachments', 'Structure & data', 'Callouts']);
  await expect(menu.getByRole('group', { name: 'Common' }).locator('.tiru-browse-menu__label').allTextContents()).resolves.toEqual(
    ['Heading 1', 'Heading 2', 'Heading 3', 'Ordered List', 'Bullet List', 'To-do List', 'Code Block', 'Quote', 'Callout · Note', 'Divider'],
  );
  const focused = () => page.evaluate(() => (document.activeElement as HTMLElement | null)?.textContent);
  await expect.poll(focused).toBe('H1Heading 1');
  // the keys stop at both ends
  await page.keyboard.press('ArrowUp');
  await expect.poll(focused).toBe('H1Heading 1');
  await page.keyboard.press('ArrowDown');
  await expect.poll(focused).toBe('H2Heading 2');
  await page.keyboard.press('End');
  await page.keyboard.press('ArrowDown');
  await expect.poll(focused).toBe('!Callout · Caution提示框·警告');
  await page.keyboard.press('Escape');
  await expect.poll(() => menu.count()).toBe(0);
  // a press on the scrim closes it too
  await add.click();
  await menu.waitFor();
  await page.mouse.click(5, 5);
  await expect.poll(() => menu.count()).toBe(0);
  await add.click();
  await menu.getByRole('group', { name: 'Lists' }).getByRole('menuitem', { name: /To-do List/ }).click();
  await expect.poll(() => menu.count()).toBe(0);
  await page.keyboard.type('task');
  await page.keyboard.press('Control+s');
  // the editor keeps an empty paragraph after a closing list, written as one more line end
  await expect.poll(() => diskText(page, path).then((text) => text?.trimEnd())).toBe('# Title\n\none\n\n- [ ] task');
});

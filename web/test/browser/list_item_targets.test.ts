// List items and the lines inside them as targets of the block handle: Cmd/Ctrl- and
// Shift-click selection of items, the block menu on a line, and Ctrl+/ inside a list.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { blockEditor, clickGripBeside, editingMarkdown, expectSaved, recordCopies, recordedCopies } from './block_editor_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

const menu = (page: Page) => page.locator('.tiru-block-menu');
const overlays = (page: Page) => page.locator('.editor-block-selection-overlay:visible');
// The paragraph showing exactly `text`, wherever it stands in a list.
const paragraph = (page: Page, text: string) => blockEditor(page).locator('li p').filter({ hasText: new RegExp(`^${text}$`) });

const LINES = '# Title\n\n- a\n\n  a2\n\n  a3\n- b\n';

test('beside a later line of an item the menu targets that line alone: overlay, no move above the item, copy', async () => {
  const { page } = await editingMarkdown(harness, LINES);
  await recordCopies(page);
  await clickGripBeside(page, paragraph(page, 'a2'));
  await expect.poll(() => menu(page).isVisible()).toBe(true);
  const [overlay, line] = await Promise.all([page.locator('.editor-block-menu-target-overlay').boundingBox(), paragraph(page, 'a2').boundingBox()]);
  expect(overlay!.height).toBe(line!.height + 4);
  expect(overlay!.width).toBe(line!.width + 8);
  await expect(menu(page).locator('.tiru-block-menu__scope').textContent()).resolves.toBe('Applies to 1 block');
  // a line never goes above its item's first paragraph
  await expect(menu(page).locator('[data-action="move-up"]').isDisabled()).resolves.toBe(true);
  await expect(menu(page).locator('[data-action="move-down"]').isDisabled()).resolves.toBe(false);
  await menu(page).locator('[data-action="copy"]').click();
  await expect.poll(() => recordedCopies(page).then((copies) => copies.map(({ data }) => data['text/plain']))).toEqual(['a2']);
});

test.each([
  { name: 'move down swaps it with the next line', line: 'a2', action: '[data-action="move-down"]', saved: '- a\n\n  a3\n\n  a2\n- b\n' },
  { name: 'move up swaps it with the line before', line: 'a3', action: '[data-action="move-up"]', saved: '- a\n\n  a3\n\n  a2\n- b\n' },
  { name: 'duplicate puts a copy right after it', line: 'a3', action: '[data-action="duplicate"]', saved: '- a\n\n  a2\n\n  a3\n\n  a3\n- b\n' },
  { name: 'delete removes the line alone', line: 'a2', action: '[data-action="delete"]', saved: '- a\n\n  a3\n- b\n' },
  { name: 'a heading splits the list, the lines after it staying an item', line: 'a2', action: '.is-type:has-text("Heading 2")', saved: '- a\n\n## a2\n\n- a3\n- b\n' },
  { name: 'text takes the last line out of the list', line: 'a3', action: '.is-type-shortcut:has-text("Text")', saved: '- a\n\n  a2\n\na3\n\n- b\n' },
  { name: 'a bullet list, the list\'s own type, leaves it alone', line: 'a2', action: '.is-type:has-text("Bullet list")', saved: LINES.slice('# Title\n\n'.length) },
])('on a line of a list item, $name', async ({ line, action, saved }) => {
  const { page, path } = await editingMarkdown(harness, LINES);
  await clickGripBeside(page, paragraph(page, line));
  await expect.poll(() => menu(page).isVisible()).toBe(true);
  // a3, the item's last line, ends its container
  await expect(menu(page).locator('[data-action="move-down"]').isDisabled()).resolves.toBe(line === 'a3');
  await menu(page).locator(action).first().click();
  await expect.poll(() => menu(page).count()).toBe(0);
  await expectSaved(page, path, `# Title\n\n${saved}`);
});

test('Ctrl-click and Shift-click select list items; the menu and Delete act on the selected run', async () => {
  const { page, path } = await editingMarkdown(harness, '# Title\n\nintro\n\n- a\n- b\n- c\n- d\n');
  await clickGripBeside(page, blockEditor(page).locator('p', { hasText: 'intro' }), ['Control']);
  await expect.poll(() => overlays(page).count()).toBe(1);
  await clickGripBeside(page, paragraph(page, 'b'), ['Control']);
  // starting on list items lets go of the paragraph
  await expect.poll(() => blockEditor(page).locator('.block-selected-single').evaluateAll((nodes) => nodes.map((node) => node.textContent!.trim()))).toEqual(['b']);
  await clickGripBeside(page, paragraph(page, 'd'), ['Shift']);
  await expect.poll(() => blockEditor(page).locator('.block-selected-multi').evaluateAll((nodes) => nodes.map((node) => node.textContent!.trim()))).toEqual(['b', 'c', 'd']);
  await expect.poll(() => overlays(page).evaluateAll((nodes) => nodes.map((node) => node.className))).toEqual(Array(3).fill('editor-block-selection-overlay block-selected-multi is-multi'));
  await expect(page.locator('#tiru-block-state-status').textContent()).resolves.toBe('3 blocks selected');
  await clickGripBeside(page, paragraph(page, 'd'), ['Control']);
  await expect.poll(() => blockEditor(page).locator('.block-selected-multi').evaluateAll((nodes) => nodes.map((node) => node.textContent!.trim()))).toEqual(['b', 'c']);
  await clickGripBeside(page, paragraph(page, 'c'));
  await expect.poll(() => menu(page).getAttribute('aria-label')).toBe('2 selected blocks');
  await menu(page).locator('[data-action="move-up"]').click();
  await expectSaved(page, path, '# Title\n\nintro\n\n- b\n- c\n- a\n- d\n');
  await clickGripBeside(page, paragraph(page, 'a'), ['Control']);
  await clickGripBeside(page, paragraph(page, 'b'), ['Shift']);
  await expect.poll(() => overlays(page).count()).toBe(3);
  await page.keyboard.press('Delete');
  await expectSaved(page, path, '# Title\n\nintro\n\n- d\n');
});

test('a range over a nested item copies it inside its parent, and Escape lets go', async () => {
  const { page } = await editingMarkdown(harness, '# Title\n\n1. a\n   - a1\n2. b\n3. c\n');
  await recordCopies(page);
  await clickGripBeside(page, paragraph(page, 'a'), ['Control']);
  await clickGripBeside(page, paragraph(page, 'b'), ['Shift']);
  await expect.poll(() => overlays(page).count()).toBe(3);
  await page.keyboard.press('Control+c');
  await expect.poll(() => recordedCopies(page).then((copies) => copies.map(({ data }) => data['text/plain']))).toEqual(['1. a\n   - a1\n2. b']);
  await page.keyboard.press('Escape');
  await expect.poll(() => overlays(page).count()).toBe(0);
});

test.each([
  { name: 'in an item targets the item, which can be lowered', caret: 'b', sinkDisabled: false, action: '[data-action="list-sink"]', saved: '- a\n  - b\n\n    b2\n- c\n' },
  { name: 'in a later line targets that line', caret: 'b2', sinkDisabled: true, action: '[data-action="duplicate"]', saved: '- a\n- b\n\n  b2\n\n  b2\n- c\n' },
])('Ctrl+/ with the caret $name', async ({ caret, sinkDisabled, action, saved }) => {
  const { page, path } = await editingMarkdown(harness, '# Title\n\n- a\n- b\n\n  b2\n- c\n');
  await paragraph(page, caret).click();
  await page.keyboard.press('Control+/');
  await expect.poll(() => menu(page).isVisible()).toBe(true);
  const target = caret === 'b' ? blockEditor(page).locator('li', { hasText: 'b2' }) : paragraph(page, caret);
  const [overlay, box] = await Promise.all([page.locator('.editor-block-menu-target-overlay').boundingBox(), target.boundingBox()]);
  expect(overlay!.height).toBe(box!.height + 4);
  await expect(menu(page).locator('[data-action="list-sink"]').isDisabled()).resolves.toBe(sinkDisabled);
  await menu(page).locator(action).click();
  await expectSaved(page, path, `# Title\n\n${saved}`);
});

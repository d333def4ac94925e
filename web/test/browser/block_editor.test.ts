import { afterAll, beforeAll, expect, test } from 'vitest';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { blockEditor, caretAfter, diskText, editingMarkdown, shownText, topBarButton } from './block_editor_page.ts';
import { argsOfCalls } from './fake_bridge_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

test('typing then Ctrl+S at once saves the last keystroke, and only that block changes', async () => {
  const original = '# Note\n\n* star   bullets\n* stay\n\nfrom disk\n\n| a  |  b |\n|---|---|\n| 1 | 2 |\n';
  const { page, path } = await editingMarkdown(harness, original);
  await caretAfter(page, 'from disk');
  await page.keyboard.type('!');
  await page.keyboard.press('Control+s');
  await expect.poll(() => diskText(page, path)).toBe(original.replace('from disk', 'from disk!'));
});

test('a document opened and closed without edits is not written', async () => {
  const { page, path } = await editingMarkdown(harness, '# Plain\n\n*   odd list\n\ntext\n');
  await caretAfter(page, 'text');
  await topBarButton(page, 'Preview');
  await page.locator('[data-tiru-view="MarkdownReader"]').waitFor();
  await topBarButton(page, '✕ Close');
  await page.locator('[data-tiru-view="HomeScreen"]').waitFor();
  await expect(argsOfCalls(page, 'safe_write_text_file')).resolves.toEqual([]);
  await expect(diskText(page, path)).resolves.toBe('# Plain\n\n*   odd list\n\ntext\n');
});

test('the caret and the scroll position come back when the document is edited again', async () => {
  const paragraphs = Array.from({ length: 80 }, (_, index) => `Paragraph number ${index}.`);
  const { page } = await editingMarkdown(harness, `# Long\n\n${paragraphs.join('\n\n')}\n`);
  await caretAfter(page, 'Paragraph number 40.');
  const canvas = page.locator('.editor-canvas');
  await canvas.evaluate((element) => (element.scrollTop = 900));
  const before = await page.evaluate(() => window.getSelection()!.anchorNode!.textContent);
  await topBarButton(page, 'Preview');
  await page.locator('[data-tiru-view="MarkdownReader"]').waitFor();
  await topBarButton(page, 'Edit');
  await blockEditor(page).waitFor();
  await expect.poll(() => canvas.evaluate((element) => element.scrollTop)).toBe(900);
  await expect.poll(() => page.evaluate(() => window.getSelection()!.anchorNode?.textContent)).toBe(before);
  await expect.poll(() => blockEditor(page).evaluate((element) => element === document.activeElement)).toBe(true);
});

test('a new blank document is an empty title and an empty paragraph, with the new-document classes', async () => {
  const { page } = await harness.openPage('/');
  await page.locator('[data-tiru-view="HomeScreen"]').click();
  await blockEditor(page).waitFor();
  const host = page.locator('.milkdown-host');
  await expect.poll(() => host.getAttribute('class')).toContain('is-pristine');
  for (const name of ['is-new-document', 'is-title-empty', 'is-body-empty']) await expect(host.getAttribute('class')).resolves.toContain(name);
  await expect(blockEditor(page).evaluate((root) => Array.from(root.children).map((child) => child.tagName))).resolves.toEqual(['H1', 'P']);
  await page.keyboard.type('Plans');
  await expect.poll(() => host.getAttribute('class')).not.toContain('is-title-empty');
  await expect(host.getAttribute('class')).resolves.toContain('is-body-empty');
  await page.keyboard.press('Enter');
  await page.keyboard.type('first line');
  await expect.poll(() => shownText(page)).toBe('Plans\nfirst line');
});

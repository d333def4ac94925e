import { afterAll, beforeAll, expect, test } from 'vitest';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { blockEditor, caretAfter, editingMarkdown, selectEverything, shownText } from './block_editor_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

const DOCUMENT = '# Guide\n\n## Setup\n\nInstall it.\n\n### Details\n\nMore steps.\n\n## Usage\n\nRun it.\n\n# Appendix\n\nNotes.\n';

test('the outline lists the headings; folding hides the section view-only, going to an entry puts the caret there', async () => {
  const { page } = await editingMarkdown(harness, DOCUMENT);
  const toggle = page.locator('.editor-heading-outline__toggle');
  await expect.poll(() => toggle.textContent()).toBe('☷Outline4');
  await toggle.click();
  await expect(page.locator('.editor-canvas').getAttribute('class')).resolves.toContain('has-outline-open');
  const panel = page.getByRole('navigation', { name: 'Document outline' });
  const entries = panel.locator('li');
  await expect.poll(() => entries.evaluateAll((rows) => rows.map((row) => `${(row as HTMLElement).dataset.level} ${row.textContent}`))).toEqual([
    '2 H2Setup⌄',
    '3 H3Details⌄',
    '2 H2Usage⌄',
    '1 H1Appendix⌄',
  ]);

  await panel.getByRole('button', { name: 'Collapse Setup' }).click();
  await expect.poll(() => shownVisibleText(page)).toEqual(['Guide', 'Setup', 'Usage', 'Run it.', 'Appendix', 'Notes.']);
  await expect.poll(() => entries.first().getAttribute('data-folded')).toBe('true');
  await expect(panel.getByRole('button', { name: 'Expand Setup' }).getAttribute('aria-pressed')).resolves.toBe('true');
  // Folding is not an edit: the text is whole and nothing waits to be saved.
  await expect(shownText(page)).resolves.toContain('Install it.');
  await expect(page.locator('[data-save-state]').getAttribute('data-save-state')).resolves.toBe('clean');

  // Going to a heading inside a folded section shows it again.
  await panel.getByRole('button', { name: 'H3 Details' }).click();
  await expect.poll(() => shownVisibleText(page)).toContain('More steps.');
  await expect.poll(() => page.evaluate(() => window.getSelection()!.anchorNode?.textContent)).toBe('Details');
  await expect.poll(() => blockEditor(page).evaluate((element) => element === document.activeElement)).toBe(true);

  // Headings typed into the document appear in the outline.
  await caretAfter(page, 'Notes.');
  await page.keyboard.press('Enter');
  await page.keyboard.type('## Later');
  await expect.poll(() => toggle.textContent()).toBe('☷Outline5');
  await expect.poll(() => entries.last().textContent()).toBe('H2Later⌄');
});

test('with a section folded, Ctrl+F shows every section again', async () => {
  const { page } = await editingMarkdown(harness, DOCUMENT);
  await page.locator('.editor-heading-outline__toggle').click();
  await page.getByRole('button', { name: 'Collapse Usage' }).click();
  await expect.poll(() => shownVisibleText(page)).not.toContain('Run it.');
  await caretAfter(page, 'Notes.');
  await page.keyboard.press('Control+f');
  await expect.poll(() => shownVisibleText(page)).toContain('Run it.');
});

test('cutting the whole page leaves an empty title and an empty paragraph, and the text goes to the clipboard', async () => {
  const { page } = await editingMarkdown(harness, '# Title\n\n- one\n- two\n\nlast\n');
  await caretAfter(page, 'last');
  await selectEverything(page);
  const copied = await blockEditor(page).evaluate((element: HTMLElement) =>
    new Promise<string>((resolve) => {
      // After the editor's own handler has filled the clipboard.
      window.addEventListener('cut', (event) => resolve(event.clipboardData!.getData('text/plain')), { once: true });
      element.ownerDocument.execCommand('cut');
    }),
  );
  expect(copied).toContain('Title');
  expect(copied).toContain('last');
  await expect.poll(() => blockEditor(page).evaluate((root) => Array.from(root.children).map((child) => `${child.tagName}:${child.textContent}`))).toEqual(['H1:', 'P:']);
  await page.keyboard.type('New');
  await expect(blockEditor(page).locator('h1').textContent()).resolves.toBe('New');
});

// The top-level blocks a reader sees, the folded ones left out.
function shownVisibleText(page: Awaited<ReturnType<typeof editingMarkdown>>['page']): Promise<string[]> {
  return blockEditor(page).evaluate((root) =>
    Array.from(root.children)
      .filter((child) => !child.classList.contains('tiru-section-fold-hidden') && !child.matches('.tiru-page-title-placeholder'))
      .map((child) => child.textContent ?? '')
      .filter((text) => text !== ''),
  );
}

test('a pasted text of two lines keeps its first line in the empty title and its second after it, before the empty paragraph', async () => {
  const { page } = await harness.openPage('/');
  await page.locator('[data-tiru-view="HomeScreen"]').click();
  await blockEditor(page).waitFor();
  await blockEditor(page).locator('h1').click();
  for (const clipboard of [{ 'text/html': '<p>First line<br>Second line</p>' }, { 'text/plain': 'First line\nSecond line' }]) {
    await blockEditor(page).evaluate((element, data) => {
      const transfer = new DataTransfer();
      for (const [type, value] of Object.entries(data)) transfer.setData(type, value);
      element.dispatchEvent(new ClipboardEvent('paste', { clipboardData: transfer, bubbles: true, cancelable: true }));
    }, clipboard);
    await expect.poll(() => blockEditor(page).evaluate((root) => Array.from(root.children).map((child) => `${child.tagName}:${child.textContent}`))).toEqual(['H1:First line', 'P:Second line', 'P:']);
    await page.keyboard.type('!');
    await expect(blockEditor(page).locator('p').first().textContent()).resolves.toBe('Second line!');
    await page.keyboard.press('Control+z');
    await page.keyboard.press('Control+z');
    await expect.poll(() => blockEditor(page).evaluate((root) => Array.from(root.children).map((child) => `${child.tagName}:${child.textContent}`))).toEqual(['H1:', 'P:']);
    await blockEditor(page).locator('h1').click();
  }
});

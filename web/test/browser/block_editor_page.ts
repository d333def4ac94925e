// Driving the block editor from a browser test.
import type { Locator, Page } from 'playwright-core';
import { expect } from 'vitest';
import type { BrowserHarness } from './browser_harness.ts';

export const blockEditor = (page: Page): Locator => page.locator('[data-tiru-view="BlockEditor"] .ProseMirror');

const grip = (page: Page) => page.locator('.milkdown-block-handle .operation-item').last();

// Clicks the grip once the handle stands beside `target`.
export async function clickGripBeside(page: Page, target: Locator, modifiers: ('Control' | 'Shift')[] = []): Promise<void> {
  const box = (await target.boundingBox())!;
  let nudge = 0;
  await expect.poll(async () => {
    // the handle follows pointer moves, which it takes at most a few times a second; the
    // right end of the line stays clear of the selection's floating buttons
    await page.mouse.move(box.x + box.width - 10 - (nudge++ % 2), box.y + box.height / 2);
    const handle = await grip(page).boundingBox();
    return handle !== null && Math.abs(handle.y + handle.height / 2 - (box.y + box.height / 2)) < box.height / 2;
  }).toBe(true);
  await grip(page).click({ modifiers });
}

// The first Ctrl+A selects the caret's paragraph, the second the whole document.
export async function selectEverything(page: Page): Promise<void> {
  await page.keyboard.press('Control+a');
  await page.keyboard.press('Control+a');
}

// Replaces the whole document by pasting `markdown` over a select-all.
export async function pasteOverAll(page: Page, markdown: string): Promise<void> {
  const editor = blockEditor(page);
  await editor.click();
  await selectEverything(page);
  await editor.evaluate((element, text) => {
    const data = new DataTransfer();
    data.setData('text/plain', text);
    element.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, markdown);
}

export async function clearAll(page: Page): Promise<void> {
  await blockEditor(page).click();
  await selectEverything(page);
  await page.keyboard.press('Backspace');
}

// The text of each top-level block, one per line; empty blocks at the end left out.
export async function shownText(page: Page): Promise<string> {
  const blocks = await blockEditor(page).evaluate((root) =>
    Array.from(root.children)
      .filter((child) => !child.matches('.tiru-page-title-placeholder'))
      .map((child) => child.textContent ?? ''),
  );
  while (blocks.length > 0 && blocks[blocks.length - 1] === '') blocks.pop();
  return blocks.join('\n');
}

// What `shownText` gives for a Markdown text of headings and paragraphs (a line break
// inside a paragraph shows as a space).
export const plainOf = (markdown: string): string =>
  markdown
    .split(/\n{2,}/)
    .map((block) => block.replace(/^#{1,6} /, '').replace(/\n$/, '').replace(/\n/g, ' '))
    .filter((block) => block !== '')
    .join('\n');

// The caret at the end of the top-level block holding `text`.
export async function caretAfter(page: Page, text: string): Promise<void> {
  await blockEditor(page).locator(':scope > *', { hasText: text }).first().click();
  await page.keyboard.press('End');
}

let fileCount = 0;

export function diskText(page: Page, path: string): Promise<string | null> {
  return page.evaluate((file) => {
    const fs = window.__TIRU_FAKE_BRIDGE__!.core.fs;
    return fs.isFile(file) ? new TextDecoder().decode(fs.readFile(file)) : null;
  }, path);
}

export const topBarButton = async (page: Page, name: string) => {
  await page.locator('[data-tiru-topbar]').hover();
  await page.getByRole('button', { name }).click();
};

// A Markdown file on the fake disk, open in the block editor.
export async function editingMarkdown(harness: BrowserHarness, text: string): Promise<{ page: Page; path: string }> {
  const path = `/docs/editor-${++fileCount}.md`;
  const { page } = await harness.openPage('/');
  await page.locator('[data-tiru-topbar]').waitFor();
  await page.evaluate(([file, value]) => {
    const fs = window.__TIRU_FAKE_BRIDGE__!.core.fs;
    fs.makeDirs('/docs');
    fs.writeFile(file!, new TextEncoder().encode(value));
    window.__TIRU_FAKE_BRIDGE__!.handOverFiles([file!]);
  }, [path, text]);
  await page.locator('[data-tiru-view="MarkdownReader"]').waitFor();
  await topBarButton(page, 'Edit');
  await blockEditor(page).waitFor();
  return { page, path };
}

export interface CopiedData {
  // every type the copy put on the clipboard, with its value
  data: Record<string, string>;
}

// Records what each copy event leaves on the clipboard once every handler has run.
export async function recordCopies(page: Page): Promise<void> {
  await page.evaluate(() => {
    const copies: CopiedData[] = [];
    (window as unknown as { copies: CopiedData[] }).copies = copies;
    window.addEventListener('copy', (event) => {
      const transfer = event.clipboardData!;
      copies.push({ data: Object.fromEntries(transfer.types.map((type) => [type, transfer.getData(type)])) });
    });
  });
}

export const recordedCopies = (page: Page): Promise<CopiedData[]> => page.evaluate(() => (window as unknown as { copies: CopiedData[] }).copies);

export const OWN_COPY_TYPE = 'application/x-tiru-editor-copy';
// Saves with the keyboard from the editor and reads what reached the disk.
export async function savedText(page: Page, path: string): Promise<string | null> {
  await blockEditor(page).focus();
  await page.keyboard.press('Control+s');
  return diskText(page, path);
}

// Saves, then waits until the disk holds exactly `text`.
export async function expectSaved(page: Page, path: string, text: string): Promise<void> {
  await expect.poll(() => savedText(page, path)).toBe(text);
}

import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { blockEditor, editingMarkdown } from './block_editor_page.ts';

let harness: BrowserHarness;
beforeAll(async () => { harness = await startBrowserHarness(); });
afterAll(async () => { await harness?.close(); });
const grip = (page: Page) => page.locator('.milkdown-block-handle .operation-item').last();

test('probe', async () => {
  const { page } = await editingMarkdown(harness, '# Title\n\nintro\n\n- a\n- b\n  - b1\n- c\n\nafter\n');
  for (const text of ['intro', 'a', 'b', 'b1', 'c', 'after']) {
    const target = blockEditor(page).locator('p').filter({ hasText: new RegExp(`^${text}$`) });
    const box = (await target.boundingBox())!;
    for (let i = 0; i < 4; i++) { await page.mouse.move(box.x + box.width - 10 - i % 2, box.y + box.height / 2); await page.waitForTimeout(150); }
    console.log(text, JSON.stringify(box), 'grip', JSON.stringify(await grip(page).boundingBox()), 'handle', JSON.stringify(await page.locator('.milkdown-block-handle').boundingBox()));
  }
  console.log(await blockEditor(page).evaluate((root) => [...root.querySelectorAll('ul, li, p')].map((n) => `${n.tagName} ${n.textContent!.slice(0, 8)} ${JSON.stringify(n.getBoundingClientRect())}`).join('\n')));
  expect(1).toBe(1);
});

import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { FakeBridge } from '../../src/bridge/fake/fake_bridge';
import { startBrowserHarness, type BrowserHarness, type PageOptions } from './browser_harness.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

function documentAndAgent(bridge: FakeBridge): void {
  const fs = bridge.core.fs;
  const text = (value: string) => new TextEncoder().encode(value);
  fs.makeDirs('/home/user/.tiru');
  fs.makeDirs('/docs');
  fs.writeFile('/docs/a.md', text('# Alpha\n\nThe first file says hello to the reader.\n'));
  fs.writeFile('/home/user/.tiru/agent.online', text(JSON.stringify({ at: new Date(Date.now() + 600_000).toISOString() })));
  const highlight = { id: 'h1', quote: 'says hello', prefix: 'AlphaThefirstfile', suffix: 'tothereader.', page: null, at: '' };
  fs.writeFile('/home/user/.tiru/highlights.json', text(JSON.stringify({ version: 1, files: { '/docs/a.md': [highlight] } })));
  fs.writeFile('/home/user/.tiru/open-request.json', text(JSON.stringify({ path: '/docs/a.md', at: new Date().toISOString() })));
}

async function openApp(options: PageOptions = {}): Promise<{ page: Page; errors: string[] }> {
  const opened = await harness.openPage('/', { ...options, fakeSetup: [documentAndAgent] });
  await opened.page.locator('[data-tiru-view]', { hasText: 'says hello' }).waitFor();
  return opened;
}

// Selects the text in the document view and lets the mouse go, as a user would.
async function selectInView(page: Page, needle: string): Promise<void> {
  await page.evaluate((text) => {
    const view = document.querySelector('[data-tiru-view]')!;
    const walker = document.createTreeWalker(view, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null) {
      const at = node.data.indexOf(text);
      if (at < 0) continue;
      const range = document.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + text.length);
      getSelection()!.removeAllRanges();
      getSelection()!.addRange(range);
      document.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));
      return;
    }
    throw new Error(`no ${text}`);
  }, needle);
}

test('without custom highlights, stored highlights are drawn as rectangles that ignore the pointer', async () => {
  const { page, errors } = await openApp({
    beforePage: () => {
      (window as { Highlight?: unknown }).Highlight = undefined;
    },
  });
  const rect = page.locator('.tiru-user-highlight-rect').first();
  await rect.waitFor();
  await expect(rect.evaluate((element) => getComputedStyle(element).pointerEvents)).resolves.toBe('none');
  expect(errors).toEqual([]);
});

test('with the chat open a selection becomes an annotation that goes with the next message', async () => {
  const { page, errors } = await openApp();
  await page.locator('.tiru-agent-ear').click();
  const sid = (await page.locator('.tiru-agent-panel').getAttribute('data-tiru-agent-session'))!;

  // Text chosen in the chat's own box is never marked.
  await page.locator('.tiru-agent-input').fill('about this');
  await page.locator('.tiru-agent-input').selectText();
  await page.locator('.tiru-agent-input').dispatchEvent('mouseup');
  await selectInView(page, 'first file');
  await expect.poll(() => page.locator('.tiru-annot-badge').allTextContents()).toEqual(['1']);

  await page.locator('.tiru-agent-input').press('Enter');
  await expect.poll(() =>
    page.evaluate((name) => {
      const fs = window.__TIRU_FAKE_BRIDGE__!.core.fs;
      return fs.isFile(name) ? new TextDecoder().decode(fs.readFile(name)) : '';
    }, `/home/user/.tiru/chat-user-${sid}.jsonl`),
  ).toContain('first file');
  const sent = await page.evaluate((name) => new TextDecoder().decode(window.__TIRU_FAKE_BRIDGE__!.core.fs.readFile(name)), `/home/user/.tiru/chat-user-${sid}.jsonl`);
  expect(JSON.parse(sent.trim()).context.annotations).toEqual([
    { quote: 'first file', note: '', prefix: expect.stringMatching(/AlphaThe$/), suffix: expect.stringMatching(/^sayshello/), page: null },
  ]);
  await expect.poll(() => page.locator('.tiru-annot-badge').count()).toBe(0);
  expect(errors).toEqual([]);
});

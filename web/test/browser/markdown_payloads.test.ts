import { afterAll, beforeAll, expect, test } from 'vitest';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { bridgeCalls } from './fake_bridge_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

// Each payload, if it ever ran, would mark the window and call the bridge.
const run = "window.__pwned=1;window.__TIRU_FAKE_BRIDGE__.invoke('pwned',{})";
const bomb = ['a: &a ["x","x","x","x","x","x","x","x","x"]', ...'bcdefghi'.split('').map((name, index) => `${name}: &${name} [${Array(9).fill(`*${'abcdefghi'[index]}`).join(',')}]`)].join('\n');
const payloads = [
  `<script>${run}</script>`,
  `<img src="missing.png" onerror="${run}">`,
  `<svg><animate onbegin="${run}" attributeName="x" dur="1s"></animate></svg>`,
  `[js](javascript:${run}) [vb](vbscript:msgbox(1)) ![img](javascript:${run})`,
  `<a href="javascript:${run}">raw</a>`,
  `<iframe srcdoc="<script>parent.${run}</script>"></iframe><object data="x"></object><embed src="x"><form action="x"><input></form>`,
  `<style>body{display:none}</style><link rel="stylesheet" href="x.css"><meta http-equiv="refresh" content="0;url=https://example.com/"><base href="https://example.com/">`,
  '<span style="position:fixed;inset:0">cover</span>',
  '<span data-tiru-view-inline="text-color:red">forged</span><div data-tiru-view-block="center">forged</div>',
  `## Heading <img src="missing.png" onerror="${run}">`,
  '[TOC]',
].join('\n\n');

test('hostile Markdown in the reading view runs nothing and reaches no native call', async () => {
  const { page } = await harness.openPage('/');
  await page.locator('[data-tiru-topbar]').waitFor();
  await page.evaluate((text) => {
    const fs = window.__TIRU_FAKE_BRIDGE__!.core.fs;
    fs.makeDirs('/docs');
    fs.writeFile('/docs/payloads.md', new TextEncoder().encode(text));
    window.__TIRU_FAKE_BRIDGE__!.handOverFiles(['/docs/payloads.md']);
  }, `---\n${bomb}\n---\n\n${payloads}\n\nThe end.\n`);
  const reader = page.locator('[data-tiru-view="MarkdownReader"]');
  await expect.poll(() => reader.textContent(), { timeout: 15_000 }).toContain('The end.');
  // Give failed images and animations time to fire their handlers.
  await page.waitForTimeout(500);

  expect(await page.evaluate(() => (window as unknown as { __pwned?: number }).__pwned)).toBeUndefined();
  expect(await bridgeCalls(page)).not.toContain('pwned');
  expect(await reader.locator('script, iframe, object, embed, form, style, link, meta, base').count()).toBe(0);
  expect(await reader.locator('[href^="javascript:" i], [href^="vbscript:" i], [src^="javascript:" i]').count()).toBe(0);
  expect(await reader.evaluate((root) => Array.from(root.querySelectorAll('.md-body *, [data-tiru-view] *')).flatMap((element) => Array.from(element.attributes, (a) => a.name)).filter((name) => /^on/i.test(name) || name.startsWith('data-tiru-view-')))).toEqual([]);
  // The alias bomb shows as its raw block, and the page is still the application.
  expect(await reader.locator('section.md-frontmatter pre').count()).toBe(1);
  expect(new URL(page.url()).hostname).toBe('127.0.0.1');
  await page.close();
});

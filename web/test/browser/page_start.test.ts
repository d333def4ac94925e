import { afterAll, beforeAll, expect, test } from 'vitest';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

test('the built page starts the app shell without console errors', async () => {
  const { page, errors } = await harness.openPage('/');

  await expect(page.title()).resolves.toBe('harnic·tiru');
  await page.locator('#root h1').waitFor();
  await expect(page.locator('#root h1').textContent()).resolves.toBe('Welcome to Harnic Tiru');

  // The native shell serves the page from its own scheme's root, so every asset is under /assets/.
  const assetUrls = await page.locator('script[src], link[href]').evaluateAll((nodes) =>
    nodes.map((node) => node.getAttribute('src') ?? node.getAttribute('href')),
  );
  expect(assetUrls.length).toBeGreaterThan(0);
  for (const url of assetUrls) expect(url).toMatch(/^\/assets\//);

  expect(errors).toEqual([]);
});

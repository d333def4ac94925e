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
  // Vite's preload helper writes the links it adds as absolute URLs of the page's own origin.
  const origin = new URL(page.url()).origin;
  for (const url of assetUrls) {
    const resolved = new URL(url!, page.url());
    expect([resolved.origin, resolved.pathname]).toEqual([origin, expect.stringMatching(/^\/assets\//)]);
  }

  expect(errors).toEqual([]);
});

test('at start the menu is relabelled, pending files are asked for and the native chrome is asked about', async () => {
  const { page } = await harness.openPage('/');
  await page.locator('[data-tiru-topbar]').waitFor();
  await expect.poll(() => bridgeCalls(page)).toEqual(expect.arrayContaining(['set_menu_labels', 'has_native_chrome', 'take_pending_open']));
  const labels = await page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.core.menuLabels);
  expect(labels).toMatchObject({ file: 'File', newDoc: 'New', open: 'Open…', toggleSource: 'HTML Source' });
});

test('the splash shows when it was not shown lately, and a click sends it away', async () => {
  const { page } = await harness.openPage('/', { storage: { 'velt.lastSplash': 'never' } });
  const splash = page.locator('[data-tiru-splash]');
  await splash.waitFor();
  await expect(splash.textContent()).resolves.toContain('The Universal Reader for the AI Age');
  const stored = await page.evaluate(() => Number(localStorage.getItem('velt.lastSplash')));
  expect(Date.now() - stored).toBeLessThan(60_000);
  await splash.click();
  await splash.waitFor({ state: 'detached', timeout: 2_000 });
});

test('the agent window waits for the main window', async () => {
  const { page } = await harness.openPage('/?agentWindow');
  await page.locator('[data-tiru-agent-window="waiting"]').waitFor();
  await expect(page.locator('.tiru-agent-waiting').textContent()).resolves.toBe('Connecting to the main Tiru window…');
  await expect.poll(async () => (await page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.emitted.length)) >= 2).toBe(true);
  await page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.injectEvent('tiru-agent:ctx', { currentFile: null, compose: null }));
  await page.locator('[data-tiru-agent-window="connected"]').waitFor();
});

import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, expect, test } from 'vitest';
import type { FakeBridge } from '../../src/bridge/fake/fake_bridge';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { bridgeCalls, injectEvent } from './fake_bridge_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

// Pages share one storage: a page left running would keep writing its session record.
const pages: Page[] = [];
afterEach(async () => {
  await Promise.all(pages.splice(0).map((page) => page.close()));
});

// The first page of a loaded machine takes a while.
const SLOW = 60_000;

// A build that names an endpoint, a note to open and a window whose closes the page holds.
function configuredBuild(bridge: FakeBridge): void {
  bridge.core.statisticsEndpoint = 'https://stats.example.org/api/telemetry';
  bridge.core.fs.makeDirs('/docs');
  bridge.core.fs.writeFile('/docs/a.md', new TextEncoder().encode('# Alpha\n'));
  bridge.core.fs.writeFile('/docs/b.md', new TextEncoder().encode('# Beta\n'));
  bridge.override('plugin:event|listen', () => null);
  bridge.override('plugin:window|destroy', () => null);
}

async function openApp(storage: Record<string, string> = {}): Promise<Page> {
  const { page } = await harness.openPage('/', { storage: { 'velt.lang': 'en', ...storage }, fakeSetup: [configuredBuild] });
  pages.push(page);
  await page.locator('[data-tiru-topbar]').waitFor();
  return page;
}

const sentKinds = (page: Page) =>
  page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.core.statisticsSent.map((body) => JSON.parse(body) as Record<string, unknown>));

async function dropNote(page: Page, path = '/docs/a.md'): Promise<void> {
  await injectEvent(page, 'tiru://drag-drop', { paths: [path], position: { x: 300, y: 300 } });
  await expect.poll(() => page.evaluate(() => localStorage.getItem('velt.recent') ?? ''), { timeout: 10_000 }).toContain(path);
}

async function statisticsSwitch(page: Page) {
  // With a document open the top bar shows once the pointer is over it.
  await page.locator('[data-tiru-topbar]').hover();
  await page.locator('[data-tiru-settings-button]').click();
  return page.getByRole('switch', { name: /Usage statistics/ });
}

test('a fresh profile never sends: not at start, open, crash or close', async () => {
  const page = await openApp();
  await dropNote(page);
  await page.evaluate(() => setTimeout(() => {
    throw new Error('boom in /home/ann/a.md');
  }));
  await injectEvent(page, 'tiru://close-requested');
  await expect.poll(() => bridgeCalls(page), { timeout: 10_000 }).toContain('plugin:window|destroy');
  await expect(bridgeCalls(page)).resolves.not.toContain('send_telemetry');
  await expect((await statisticsSwitch(page)).isChecked()).resolves.toBe(false);
}, SLOW);

test('switched on: launch, then the open with its format and route; switched off: nothing more', async () => {
  const page = await openApp({ 'velt:telemetry-enabled': 'on' });
  await dropNote(page);
  await expect.poll(() => sentKinds(page).then((events) => events.map((event) => [event.kind, event.fmt, event.via])), { timeout: 10_000 }).toEqual([
    ['launch', undefined, undefined],
    ['open', 'markdown', 'drag'],
  ]);
  const toggle = await statisticsSwitch(page);
  await expect(toggle.isChecked()).resolves.toBe(true);
  await toggle.uncheck();
  await expect(page.evaluate(() => localStorage.getItem('velt:telemetry-enabled'))).resolves.toBe('off');
  await page.keyboard.press('Escape');
  await dropNote(page, '/docs/b.md');
  await page.evaluate(() => setTimeout(() => {
    throw new Error('boom');
  }));
  await page.waitForTimeout(300);
  await expect(sentKinds(page).then((events) => events.length)).resolves.toBe(2);
}, SLOW);

test('a close waits at most 800 ms for a send that never answers', async () => {
  const page = await openApp({ 'velt:telemetry-enabled': 'on' });
  await expect.poll(() => sentKinds(page).then((events) => events.map((event) => event.kind)), { timeout: 10_000 }).toEqual(['launch']);
  await page.evaluate(() => {
    const bridge = window.__TIRU_FAKE_BRIDGE__!;
    bridge.override('send_telemetry', () => new Promise(() => undefined));
    const started = performance.now();
    bridge.override('plugin:window|destroy', () => {
      (window as unknown as { closedAfterMs: number }).closedAfterMs = performance.now() - started;
      return null;
    });
    bridge.injectEvent('tiru://close-requested', null);
  });
  await expect.poll(() => page.evaluate(() => (window as unknown as { closedAfterMs?: number }).closedAfterMs ?? null)).not.toBeNull();
  const waited = await page.evaluate(() => (window as unknown as { closedAfterMs: number }).closedAfterMs);
  expect(waited).toBeGreaterThanOrEqual(790);
  expect(waited).toBeLessThan(1_500);
}, SLOW);

import { existsSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, type BrowserContext, type Page } from 'playwright-core';
import { preview, type PreviewServer } from 'vite';
import type { FakeBridge } from '../../src/bridge/fake/fake_bridge';
import { routeFakeAssets, type FakeAssetServing } from './fake_asset_route';

const webRoot = fileURLToPath(new URL('../../', import.meta.url));
const chromiumPath = '/usr/bin/chromium';

const chromiumArgs = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export interface OpenedPage {
  page: Page;
  // Console errors and uncaught exceptions, in the order they happened.
  errors: string[];
}

export interface PageOptions {
  // The origin's local storage when the page first loads (a reload keeps what the page wrote).
  // Unless it names "velt.lastSplash", the splash counts as just shown.
  storage?: Record<string, string>;
  // Run in the page, in order, on the fake bridge before the application starts; they
  // cannot use variables of the test, only the bridge.
  fakeSetup?: Array<(bridge: FakeBridge) => void>;
  // Run in the page before any of its own scripts, on every load.
  beforePage?: () => void;
}

export interface BrowserHarness {
  openPage(path?: string, options?: PageOptions): Promise<OpenedPage>;
  // The fake bridge's asset URLs, served from its in-memory files.
  assets: FakeAssetServing;
  // Requests for anything but 127.0.0.1, which the harness refused.
  refusedRequests: string[];
  close(): Promise<void>;
}

// Serves the built page (dist/) on 127.0.0.1 and drives Debian's Chromium with a
// throw-away profile. Tests run against what the native shell embeds, so build first.
export async function startBrowserHarness(): Promise<BrowserHarness> {
  if (!existsSync(join(webRoot, 'dist', 'index.html'))) {
    throw new Error('dist/index.html is missing: run "npm run build" before the browser tests');
  }
  if (!existsSync(chromiumPath)) {
    throw new Error(`${chromiumPath} is missing: install Debian's chromium package (scripts/deps.sh)`);
  }

  const server = await startServer();
  const profileDir = await mkdtemp(join(tmpdir(), 'tiru-chromium-'));
  const releaseServerAndProfile = () =>
    Promise.all([server.close(), rm(profileDir, { recursive: true, force: true })]);
  let context: BrowserContext;
  let baseUrl: string;
  try {
    baseUrl = serverUrl(server);
    context = await chromium.launchPersistentContext(profileDir, {
      executablePath: chromiumPath,
      headless: true,
      args: chromiumArgs,
    });
  } catch (error) {
    await releaseServerAndProfile();
    throw error;
  }
  // Nothing leaves the machine: a test that reaches past 127.0.0.1 sees a network error.
  const refusedRequests: string[] = [];
  await context.route(
    (url) => (url.protocol === 'http:' || url.protocol === 'https:' || url.protocol === 'ws:' || url.protocol === 'wss:') && url.hostname !== '127.0.0.1',
    (route) => {
      refusedRequests.push(route.request().url());
      return route.abort('blockedbyclient');
    },
  );
  // Chromium asks every http page for /favicon.ico by itself; the native shell never does.
  await context.route('**/favicon.ico', (route) => route.fulfill({ status: 204 }));
  const assets = await routeFakeAssets(context);

  return {
    assets,
    refusedRequests,
    async openPage(path = '/', options: PageOptions = {}) {
      const page = await context.newPage();
      await page.addInitScript(initialPage, {
        storage: { 'velt.lastSplash': String(Date.now()), ...options.storage },
        setups: (options.fakeSetup ?? []).map((setup) => setup.toString()),
      });
      if (options.beforePage) await page.addInitScript(options.beforePage);
      const errors: string[] = [];
      page.on('console', (message) => {
        if (message.type() === 'error') errors.push(`${message.text()} (${message.location().url})`);
      });
      page.on('pageerror', (error) => errors.push(error.message));
      // A starved Chromium can take longer than the default 30 s to load; the test's own limit still bounds it.
      await page.goto(new URL(path, baseUrl).href, { waitUntil: 'load', timeout: 50_000 });
      return { page, errors };
    },
    async close() {
      await context.close();
      await releaseServerAndProfile();
    },
  };
}

// Runs in the page before its own scripts.
function initialPage({ storage, setups }: { storage: Record<string, string>; setups: string[] }): void {
  if (!sessionStorage.getItem('tiru-test-started')) {
    sessionStorage.setItem('tiru-test-started', '1');
    localStorage.clear();
    for (const [key, value] of Object.entries(storage)) localStorage.setItem(key, value);
  }
  const steps = setups.map((setup) => new Function(`return (${setup})`)() as (bridge: unknown) => void);
  (window as unknown as { __TIRU_FAKE_SETUP__: unknown }).__TIRU_FAKE_SETUP__ = (bridge: unknown) => {
    for (const step of steps) step(bridge);
  };
}

function startServer(): Promise<PreviewServer> {
  return preview({
    root: webRoot,
    logLevel: 'silent',
    preview: { host: '127.0.0.1', port: 0, strictPort: true, open: false },
  });
}

function serverUrl(server: PreviewServer): string {
  const url = server.resolvedUrls?.local[0];
  if (!url) throw new Error('the preview server reported no local address');
  return url;
}

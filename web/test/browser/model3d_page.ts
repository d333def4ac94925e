import type { Page } from 'playwright-core';
import type { activeViewer } from '../../src/capture/active_viewer';
import type { BrowserHarness } from './browser_harness.ts';

declare global {
  interface Window {
    __TIRU_ACTIVE_VIEWER__?: typeof activeViewer;
  }
}

export type Files = Record<string, Uint8Array>;

export interface OpenOptions {
  setup?: Array<(bridge: NonNullable<Window['__TIRU_FAKE_BRIDGE__']>) => void>;
  storage?: Record<string, string>;
  beforeOpen?(page: Page): Promise<unknown>;
}

// Writes the files into the fake bridge, folders made as needed.
export async function writeFakeFiles(page: Page, files: Files): Promise<void> {
  await page.evaluate((entries) => {
    const bridge = window.__TIRU_FAKE_BRIDGE__!;
    for (const [path, base64] of entries) {
      bridge.core.fs.makeDirs(path.slice(0, path.lastIndexOf('/')));
      bridge.core.fs.writeFile(path, Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
    }
  }, Object.entries(files).map(([path, bytes]) => [path, Buffer.from(bytes).toString('base64')] as const));
}

export function handOver(page: Page, path: string): Promise<void> {
  return page.evaluate((file) => window.__TIRU_FAKE_BRIDGE__!.handOverFiles([file]), path);
}

// Opens the first of the files in a new English page.
export async function openModel(harness: BrowserHarness, files: Files, { setup = [], storage = {}, beforeOpen }: OpenOptions = {}) {
  const opened = await harness.openPage('/', { storage: { 'velt.lang': 'en', ...storage }, fakeSetup: setup });
  const { page } = opened;
  await page.locator('[data-tiru-topbar]').waitFor();
  await beforeOpen?.(page);
  await writeFakeFiles(page, files);
  await handOver(page, Object.keys(files)[0]!);
  await page.locator('[data-tiru-view="Model3DView"]').waitFor();
  return opened;
}

export const readout = (page: Page) => page.locator('[data-model3d-readout]');
export const failure = (page: Page) => page.locator('[data-tiru-view="Model3DView"] [role="alert"]');

export function inspect(page: Page): Promise<Record<string, unknown>> {
  return page.evaluate(() => window.__TIRU_ACTIVE_VIEWER__!()!.inspect() as Record<string, unknown>);
}

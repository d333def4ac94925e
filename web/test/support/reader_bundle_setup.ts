// The set-up that reader test and benchmark files share: modules bundled as the build ships them into a
// temporary folder before the file's tests, and for page tests a browser harness to load them in. Both
// go away after the file's tests.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';
import { startBrowserHarness, type BrowserHarness, type PageOptions } from '../browser/browser_harness.ts';
import { bundleReaders, routeBundle } from './reader_bundle.ts';

// Bundling and starting Chromium take minutes on a busy machine.
const SETUP_MS = 300_000;

export interface ReaderBundle {
  // The temporary folder holding the bundle; a file may put its own files beside it.
  readonly outDir: string;
}

// `name` names the temporary folder; `base` is the path the bundle is served under.
export function useReaderBundle(name: string, entries: Record<string, string>, base = '/'): ReaderBundle {
  const bundle = { outDir: '' };
  beforeAll(async () => {
    bundle.outDir = await mkdtemp(join(tmpdir(), `tiru-${name}-`));
    await bundleReaders(bundle.outDir, entries, base);
  }, SETUP_MS);
  afterAll(async () => {
    if (bundle.outDir) await rm(bundle.outDir, { recursive: true, force: true });
  });
  return bundle;
}

export interface BundledHarness extends ReaderBundle {
  readonly harness: BrowserHarness;
  // A new page with the exports of the entry `entry` set as `window[global]`.
  openWithEntry(entry: string, global: string, options?: PageOptions): Promise<Page>;
}

// The bundle and a browser harness. With a `base` other than "/", the first `openWithEntry` serves the
// bundle under it to all the harness's pages (workers included); a file bundled at "/" routes its
// requests itself.
export function useBundledHarness(name: string, entries: Record<string, string>, base = '/'): BundledHarness {
  const bundle = useReaderBundle(name, entries, base);
  let harness: BrowserHarness | undefined;
  let routed = false;
  beforeAll(async () => {
    harness = await startBrowserHarness();
  }, SETUP_MS);
  afterAll(async () => {
    await harness?.close();
  });
  const started = () => {
    if (!harness) throw new Error('the browser harness is not started: use it inside tests');
    return harness;
  };
  return {
    get outDir() {
      return bundle.outDir;
    },
    get harness() {
      return started();
    },
    async openWithEntry(entry, global, options) {
      const { page } = await started().openPage('/', options);
      // On the context, once: its pages share the route.
      if (!routed && base !== '/') await routeBundle(page, bundle.outDir, base);
      routed = true;
      // A string, so that the test runner leaves this import alone.
      await page.evaluate(`import('${base}${entry}.js').then((exports) => { window[${JSON.stringify(global)}] = exports; })`);
      return page;
    },
  };
}

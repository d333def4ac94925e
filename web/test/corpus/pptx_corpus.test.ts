import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startBrowserHarness, type BrowserHarness } from '../browser/browser_harness';
import { unpackNpmPackage } from '../support/npm_package_files';
import { OUTSIDE_PPTX_DECKS } from '../support/outside_pptx_decks';
import { base64 } from '../support/pptx_files';

// Presentations from other projects' test data, drawn by the PowerPoint view in Chromium.
const unpacked = OUTSIDE_PPTX_DECKS.map((source) => ({ ...source, pack: unpackNpmPackage(source.spec) }));
let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
  for (const { pack } of unpacked) pack?.release();
});

async function open(page: Page, bytes: Uint8Array): Promise<string | null> {
  await page.locator('[data-tiru-topbar]').waitFor();
  await page.evaluate(
    ([data]) => {
      const fs = window.__TIRU_FAKE_BRIDGE__!.core.fs;
      fs.makeDirs('/docs');
      fs.writeFile('/docs/outside.pptx', Uint8Array.from(atob(data!), (c) => c.charCodeAt(0)));
      window.__TIRU_FAKE_BRIDGE__!.handOverFiles(['/docs/outside.pptx']);
    },
    [base64(bytes)],
  );
  const stage = page.locator('[data-tiru-view="PptxView"]');
  await expect.poll(() => stage.getAttribute('data-tiru-pptx-state'), { timeout: 60_000 }).toMatch(/drawn|legacy|images|empty|failed/);
  return stage.getAttribute('data-tiru-pptx-state');
}

test.each(unpacked)('$spec $file is drawn', async ({ pack, file }) => {
  if (!pack) return;
  const { page } = await harness.openPage('/');
  await expect(open(page, new Uint8Array(readFileSync(join(pack.root, file))))).resolves.toBe('drawn');
});

// The CAD view on outside drawings (Chromium, fake bridge): the first DXF of every folder of
// Debian's librecad-data opens to the fitted preview; only a truly empty drawing says it is empty.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startBrowserHarness, type BrowserHarness } from '../browser/browser_harness.ts';
import { handOver, writeFakeFiles } from '../browser/model3d_page.ts';

const firstOfEachFolder = () => {
  const drawings = execFileSync('dpkg', ['-L', 'librecad-data']).toString().split('\n').filter((path) => /\.dxf$/i.test(path)).sort();
  return [...new Map(drawings.reverse().map((path) => [dirname(path), path])).values()].sort();
};

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

const view = (page: Page) => page.locator('[data-tiru-view="CadView"]');

// "ready", the failure text, or "hung" when neither came within two minutes.
async function outcome(page: Page): Promise<string> {
  const ready = view(page).getByRole('button', { name: 'Show whole drawing' });
  const failed = view(page).getByRole('alert');
  try {
    await ready.or(failed).first().waitFor({ timeout: 120_000 });
  } catch {
    return 'hung';
  }
  return (await failed.count()) ? (await failed.textContent())! : 'ready';
}

test('the first drawing of every librecad-data folder opens to ready', { timeout: 1_800_000 }, async () => {
  const { page } = await harness.openPage('/', { storage: { 'velt.lang': 'en' } });
  await page.locator('[data-tiru-topbar]').waitFor();
  await writeFakeFiles(page, { '/data/blank.txt': new TextEncoder().encode('-') });
  const outcomes: Record<string, string> = {};
  for (const path of firstOfEachFolder()) {
    await handOver(page, '/data/blank.txt');
    await view(page).waitFor({ state: 'detached' });
    await writeFakeFiles(page, { [`/data${path}`]: readFileSync(path) });
    await handOver(page, `/data${path}`);
    outcomes[path] = await outcome(page);
  }
  console.log(Object.entries(outcomes).map(([path, shown]) => `${path}: ${shown}`).join('\n'));
  expect(Object.keys(outcomes).length).toBeGreaterThan(50);
  // Only a drawing whose model space ezdxf finds empty (the librecad template) may say so.
  const EMPTY = 'The CAD drawing could not be opened：There are no 2D shapes to show';
  const entities = (path: string) => Number(execFileSync('/usr/bin/python3', ['-c', 'import sys; from ezdxf import recover; print(len(recover.readfile(sys.argv[1])[0].modelspace()))', path]).toString());
  expect(Object.entries(outcomes).filter(([path, shown]) => shown !== 'ready' && !(shown === EMPTY && entities(path) === 0))).toEqual([]);
});

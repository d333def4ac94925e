// The 3D model view's large road on a generated 150 MB GLB (Chromium, fake bridge): too slow
// for the browser suite.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startBrowserHarness, type BrowserHarness } from '../browser/browser_harness.ts';
import { argsOfCalls } from '../browser/fake_bridge_page';
import { inspect, openModel, readout } from '../browser/model3d_page';
import { cubeTriangles, trianglesGlb } from '../support/model3d_files';
import { answerHeaders, planAnswer } from '../support/range_answer';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

test('a 150 MB GLB takes the large road and keeps no CPU copy of its geometry', { timeout: 600_000 }, async () => {
  const glb = Buffer.from(trianglesGlb(cubeTriangles(10), 150_000_000));
  // The big file comes from here, in ranges, instead of through the fake's in-memory files.
  const serveBig = (page: Page) =>
    page.route('**/__fake_asset/%2Fdata%2Fbig.glb', async (route) => {
      const answer = planAnswer('ranges', (await route.request().headerValue('range')) ?? undefined, glb.length, 1);
      if (answer.status !== 206) return route.fulfill({ status: answer.status });
      return route.fulfill({ status: 206, headers: answerHeaders(answer, glb.length), body: glb.subarray(answer.start, answer.end) });
    });
  const { page } = await openModel(
    harness,
    { '/data/big.glb': new TextEncoder().encode('placeholder') },
    {
      setup: [
        (bridge) => {
          const size = Number(localStorage.getItem('test.glbSize'));
          bridge.override('stat_files', () => [{ path: '/data/big.glb', name: 'big.glb', size, mtime: 0 }]);
        },
      ],
      storage: { 'test.glbSize': String(glb.length) },
      beforeOpen: serveBig,
    },
  );
  await page.locator('[data-model3d-large]').waitFor();
  await readout(page).waitFor({ timeout: 500_000 });
  expect(await inspect(page)).toMatchObject({ type: 'model3d', mode: 'large', unit: null });
  await expect
    .poll(async () => (await argsOfCalls(page, 'write_debug_log')).map((args) => (args as { content: string }).content).join('\n'), { timeout: 10_000 })
    .toContain('3d large: rendered, CPU attribute arrays still held: 0');
});

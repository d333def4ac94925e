// Outside models from Debian's assimp-testmodels in the 3D model view (Chromium, fake bridge):
// each opens or fails with one of the view's texts, none hangs. Also the large road on a
// generated 150 MB GLB, too slow for the browser suite.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { I18nDictionary } from '../../src/i18n/dictionary';
import { startBrowserHarness, type BrowserHarness } from '../browser/browser_harness.ts';
import { argsOfCalls } from '../browser/fake_bridge_page';
import { failure, handOver, inspect, openModel, readout, writeFakeFiles } from '../browser/model3d_page';
import { cubeTriangles, trianglesGlb } from '../support/model3d_files';
import { answerHeaders, planAnswer } from '../support/range_answer';

const MODELS = /\/models\/(glTF2|OBJ|STL|PLY)\/.*\.(gltf|glb|obj|stl|ply)$/i;
const FAILED = 'The 3D model could not be opened：';
// What a failure may say: a text of the dictionary.
const FAILURE_TEXTS = new Set<string>(Object.values(I18nDictionary).map((texts) => texts[1] ?? texts[0]));

const corpus = () =>
  execFileSync('dpkg', ['-L', 'assimp-testmodels']).toString().split('\n').filter((path) => MODELS.test(path)).sort();

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

// The model and every file of its folder, where its companions are.
function withFolder(path: string): Record<string, Uint8Array> {
  const folder = dirname(path);
  const files: Record<string, Uint8Array> = { [`/data${path}`]: readFileSync(path) };
  for (const name of readdirSync(folder)) {
    const file = join(folder, name);
    if (file !== path && statSync(file).isFile() && statSync(file).size < 20_000_000) files[`/data${file}`] = readFileSync(file);
  }
  return files;
}

// "shown", the failure text, or "hung" when neither came within two minutes.
async function outcome(page: Page): Promise<string> {
  try {
    await failure(page).or(readout(page)).first().waitFor({ timeout: 120_000 });
  } catch {
    return 'hung';
  }
  return (await failure(page).count()) ? (await failure(page).textContent())! : 'shown';
}

test('every glTF, OBJ, STL and PLY model of assimp-testmodels opens or fails with a known text', { timeout: 1_800_000 }, async () => {
  const { page } = await harness.openPage('/', { storage: { 'velt.lang': 'en' } });
  await page.locator('[data-tiru-topbar]').waitFor();
  await writeFakeFiles(page, { '/data/blank.txt': new TextEncoder().encode('-') });
  const outcomes: Record<string, string> = {};
  for (const path of corpus()) {
    await handOver(page, '/data/blank.txt');
    await page.locator('[data-tiru-view="Model3DView"]').waitFor({ state: 'detached' });
    await writeFakeFiles(page, withFolder(path));
    await handOver(page, `/data${path}`);
    outcomes[path] = await outcome(page);
  }
  console.log(Object.entries(outcomes).map(([path, shown]) => `${path}: ${shown}`).join('\n'));
  const unknown = Object.entries(outcomes).filter(([, shown]) => shown !== 'shown' && !(shown.startsWith(FAILED) && FAILURE_TEXTS.has(shown.slice(FAILED.length))));
  expect(unknown).toEqual([]);
  expect(Object.values(outcomes).filter((shown) => shown === 'shown').length).toBeGreaterThan(Object.keys(outcomes).length / 2);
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

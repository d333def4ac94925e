import { existsSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { extname, join } from 'node:path';
import type { Route } from 'playwright-core';
import { expect, test } from 'vitest';
import { useBundledHarness } from '../support/reader_bundle_setup';

// The STEP worker as the build ships it (its importer's WebAssembly an asset of its own),
// run in Chromium on a file of Debian's occt-misc.
const SCREW = '/usr/share/opencascade/data/step/screw.step';
const BUNDLE_PATH = '/__readers/';
const TYPES: Record<string, string> = { '.js': 'text/javascript', '.wasm': 'application/wasm' };

const bundle = useBundledHarness('step-worker', { step: 'src/workers/step.worker.ts' });

test.skipIf(!existsSync(SCREW))('the STEP worker turns screw.step into a GLB in a module worker', { timeout: 300_000 }, async () => {
  const { page } = await bundle.harness.openPage('/');
  const { outDir } = bundle;
  // The worker script under a path of its own; the importer's WebAssembly where the bundle names it.
  const serve = async (route: Route, file: string) => {
    if (!existsSync(file)) return route.fulfill({ status: 404 });
    return route.fulfill({ status: 200, headers: { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' }, body: await readFile(file) });
  };
  await page.context().route(`**${BUNDLE_PATH}**`, (route) => serve(route, join(outDir, new URL(route.request().url()).pathname.slice(BUNDLE_PATH.length))));
  await page.context().route('**/assets/occt-import-js-*.wasm', (route) => serve(route, join(outDir, new URL(route.request().url()).pathname)));
  const step = [...(await readFile(SCREW))];
  const answer = await page.evaluate(
    async ([bytes, script]) =>
      new Promise<string>((resolve) => {
        const worker = new Worker(script as string, { type: 'module' });
        worker.onmessage = (event) => {
          const data = event.data as { bytes?: Uint8Array; error?: string };
          resolve(data.bytes ? new TextDecoder().decode(data.bytes.subarray(0, 4)) : `error ${data.error}`);
        };
        worker.onerror = (event) => resolve(`worker error ${event.message}`);
        const buffer = Uint8Array.from(bytes as number[]).buffer;
        worker.postMessage(buffer, [buffer]);
      }),
    [step, `${BUNDLE_PATH}step.js`] as const,
  );
  expect(answer).toBe('glTF');
});

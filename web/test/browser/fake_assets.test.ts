import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { FakeBridge } from '../../src/bridge/fake/fake_bridge';
import type { RangeBehaviour } from '../support/range_answer';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';

let harness: BrowserHarness;
let page: Page;

const modelFile = (bridge: FakeBridge) => {
  bridge.core.fs.makeDirs('/models');
  bridge.core.fs.writeFile('/models/hundred bytes.bin', Uint8Array.from({ length: 100 }, (_, i) => i));
};

beforeAll(async () => {
  harness = await startBrowserHarness();
  ({ page } = await harness.openPage('/', { fakeSetup: [modelFile] }));
  await page.waitForFunction(() => window.__TIRU_FAKE_BRIDGE__);
});

afterAll(async () => {
  await harness?.close();
});

interface Fetched {
  status: number;
  range: string | null;
  bytes: number[];
}

// Fetches the file's asset URL from the page, or from a dedicated worker the page starts.
function fetchAsset(range: string | null, where: 'page' | 'worker' = 'page'): Promise<Fetched> {
  return page.evaluate(
    async ([rangeHeader, from]) => {
      const url = window.__TIRU_FAKE_BRIDGE__!.assetUrl('/models/hundred bytes.bin');
      const request = async (target: string, header: string | null) => {
        const response = await fetch(target, header ? { headers: { Range: header } } : {});
        return { status: response.status, range: response.headers.get('content-range'), bytes: [...new Uint8Array(await response.arrayBuffer())] };
      };
      if (from === 'page') return request(url, rangeHeader);
      const source = `onmessage = async (e) => postMessage(await (${request.toString()})(e.data[0], e.data[1]));`;
      const worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
      const answer = await new Promise<Fetched>((resolve) => {
        worker.onmessage = (event) => resolve(event.data as Fetched);
        worker.postMessage([url, rangeHeader]);
      });
      worker.terminate();
      return answer;
    },
    [range, where] as const,
  );
}

const bytes = (from: number, to: number) => Array.from({ length: to - from }, (_, i) => from + i);

describe('fake asset URLs', () => {
  test.each(['page', 'worker'] as const)('a Range request from the %s answers 206 with exactly the bytes asked for', async (where) => {
    harness.assets.behaviour = 'ranges';
    await expect(fetchAsset('bytes=10-19', where)).resolves.toEqual({ status: 206, range: 'bytes 10-19/100', bytes: bytes(10, 20) });
  });

  test.each<[RangeBehaviour, Array<[number, number]>]>([
    ['ranges', [[206, 10], [206, 10]]],
    ['whole', [[200, 100], [200, 100]]],
    ['whole-later', [[206, 10], [200, 100]]],
    ['short', [[206, 9], [206, 9]]],
    ['error', [[500, 0], [500, 0]]],
  ])('told to answer "%s"', async (behaviour, expected) => {
    harness.assets.behaviour = behaviour;
    const answers = [await fetchAsset('bytes=0-9'), await fetchAsset('bytes=10-19')];
    expect(answers.map((a) => [a.status, a.bytes.length])).toEqual(expected);
  });

  test('a request without Range gets the whole file, a missing file 404', async () => {
    harness.assets.behaviour = 'ranges';
    await expect(fetchAsset(null)).resolves.toMatchObject({ status: 200, bytes: bytes(0, 100) });
    const missing = await page.evaluate(async () => (await fetch(window.__TIRU_FAKE_BRIDGE__!.assetUrl('/models/none'))).status);
    expect(missing).toBe(404);
  });
});

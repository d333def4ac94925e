import type { Page } from 'playwright-core';
import type { BrowserHarness } from '../web/test/browser/browser_harness.ts';

// Generated files for the page benchmarks, and how the application's fake bridge gets them.

export interface Fixture {
  name: string;
  text: string;
  lines: number;
}

export function logFile(): Fixture {
  const levels = ['INFO', 'DEBUG', 'WARN', 'ERROR'];
  const lines: string[] = [];
  let size = 0;
  for (let i = 0; size < 50 * 1024 * 1024; i++) {
    const line = `2026-12-17T04:${String(Math.floor(i / 6000) % 60).padStart(2, '0')}:${String(Math.floor(i / 100) % 60).padStart(2, '0')}.${String(i % 1000).padStart(3, '0')}Z ${levels[i % 4]} [worker-${i % 16}] request ${i} took ${(i * 7) % 900} ms path=/api/items/${i}?page=${i % 50}`;
    lines.push(line);
    size += line.length + 1;
  }
  return { name: 'big.log', text: lines.join('\n') + '\n', lines: lines.length };
}

export function csvFile(): Fixture {
  const lines = ['id,name,city,amount,note'];
  for (let i = 1; i <= 200_000; i++) lines.push(`${i},"Person ${i}",City ${i % 977},${(i * 3.17).toFixed(2)},"note, with comma ${i}"`);
  return { name: 'big.csv', text: lines.join('\n') + '\n', lines: lines.length };
}

// In the page: the time from each keydown to the next animation frame.
export const RECORD_KEYS = `(() => {
  window.keyTimes = [];
  window.addEventListener('keydown', (event) => {
    const start = event.timeStamp;
    requestAnimationFrame((frame) => window.keyTimes.push(frame - start));
  }, true);
})()`;

export function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
}

// Serves the fixture to the page at /bench-data/<name>.
export async function serve(page: Page, fixture: Fixture): Promise<void> {
  await page.route(`**/bench-data/${fixture.name}`, (route) =>
    route.fulfill({ status: 200, contentType: 'text/plain; charset=utf-8', body: fixture.text }),
  );
}


// Puts the fixture into the fake bridge's files as /bench/<name>.
export async function putInFakeFiles(page: Page, fixture: Fixture): Promise<void> {
  await serve(page, fixture);
  await page.evaluate(async (name) => {
    const bytes = new Uint8Array(await (await fetch(`/bench-data/${name}`)).arrayBuffer());
    window.__TIRU_FAKE_BRIDGE__!.core.fs.makeDirs('/bench');
    window.__TIRU_FAKE_BRIDGE__!.core.fs.writeFile(`/bench/${name}`, bytes);
  }, fixture.name);
}

// The page's JavaScript heap after a garbage collection, in MB.
export async function heapMb(page: Page): Promise<number> {
  const session = await page.context().newCDPSession(page);
  await session.send('HeapProfiler.collectGarbage');
  const { usedSize } = await session.send('Runtime.getHeapUsage');
  await session.detach();
  return usedSize / 1024 / 1024;
}

// Puts `bytes` into the application's fake bridge as /bench/<name>, opens it, and times the
// open until the view's state attribute reaches one of `done` (any state but "loading" when
// `done` is null), or, for a view without a state, until `selector` matches; then until the
// next frame is painted. The page stays open for the caller.
export async function timeViewOpen(
  harness: BrowserHarness,
  bytes: Uint8Array,
  name: string,
  view: { selector: string; stateAttribute?: string; done?: string[] | null },
): Promise<{ page: Page; ms: number; heapMb: number }> {
  const { page } = await harness.openPage('/');
  await page.locator('[data-tiru-topbar]').waitFor();
  await page.route(`**/bench-data/${name}`, (route) => route.fulfill({ status: 200, body: Buffer.from(bytes) }));
  await page.evaluate(async (file) => {
    const data = new Uint8Array(await (await fetch(`/bench-data/${file}`)).arrayBuffer());
    window.__TIRU_FAKE_BRIDGE__!.core.fs.makeDirs('/bench');
    window.__TIRU_FAKE_BRIDGE__!.core.fs.writeFile(`/bench/${file}`, data);
  }, name);
  const before = await heapMb(page);
  const ms = await page.evaluate(async ({ file, selector, stateAttribute, done }) => {
    const start = performance.now();
    void window.__TIRU_FAKE_BRIDGE__!.handOverFiles([`/bench/${file}`]);
    for (;;) {
      await new Promise((resolve) => setTimeout(resolve, 20));
      const element = document.querySelector(selector);
      const state = stateAttribute ? element?.getAttribute(stateAttribute) : element && 'shown';
      if (state && (!done ? state !== 'loading' : done.includes(state))) break;
    }
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    return performance.now() - start;
  }, { file: name, stateAttribute: '', done: null, ...view });
  return { page, ms, heapMb: (await heapMb(page)) - before };
}

// Scrolling under the Soft UI skin against the default look (the floor), in Debian's Chromium
// (see web/test/browser/bench.config.ts for how to run it):
// - the generated 50 MB log in the code view and the 200,000-row CSV table, each scrolled by a
//   fixed step on every frame: median and 95th percentile of the frame time;
// - on the table's page, the time the browser takes to recalculate style and lay out after
//   the skin is switched (what SkinManager sets on the root element), median over repeats.
import type { Page } from 'playwright-core';
import { startBrowserHarness, type BrowserHarness } from '../web/test/browser/browser_harness.ts';
import { csvFile, logFile, median, putInFakeFiles, type Fixture } from './page_bench_fixtures.ts';

const FRAMES = Number(process.env.TIRU_BENCH_FRAMES ?? 240);
const SWITCHES = 20;

const percentile = (values: number[], share: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * share))]!;
};

async function openUnder(harness: BrowserHarness, skin: string, fixture: Fixture): Promise<Page> {
  const { page } = await harness.openPage('/', { storage: { 'velt:skin': skin } });
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.locator('[data-tiru-topbar]').waitFor();
  await putInFakeFiles(page, fixture);
  await page.evaluate((name) => window.__TIRU_FAKE_BRIDGE__!.handOverFiles([`/bench/${name}`]), fixture.name);
  const scroller = fixture.name.endsWith('.csv') ? '.tiru-csv-scroll' : '.cm-scroller';
  await page.locator(scroller).waitFor({ timeout: 120_000 });
  return page;
}

// Frame times while the view scrolls down one step per frame.
function scrollFrames(page: Page, scroller: string): Promise<number[]> {
  return page.evaluate(
    ({ selector, frames }) =>
      new Promise<number[]>((resolve) => {
        const element = document.querySelector(selector)!;
        const times: number[] = [];
        let last = 0;
        const tick = (now: number) => {
          if (last !== 0) times.push(now - last);
          last = now;
          element.scrollTop += 120;
          if (times.length < frames) requestAnimationFrame(tick);
          else resolve(times);
        };
        requestAnimationFrame(tick);
      }),
    { selector: scroller, frames: FRAMES },
  );
}

// Style recalculation and layout forced right after the skin attribute changes.
function skinSwitchTimes(page: Page): Promise<number[]> {
  return page.evaluate((switches) => {
    const root = document.documentElement;
    const times: number[] = [];
    for (let i = 0; i < switches; i++) {
      const start = performance.now();
      if (root.hasAttribute('data-skin')) root.removeAttribute('data-skin');
      else root.setAttribute('data-skin', 'neu');
      void document.body.offsetHeight;
      void getComputedStyle(document.querySelector('.csv-host td') ?? document.body).boxShadow;
      times.push(performance.now() - start);
    }
    return times;
  }, SWITCHES);
}

const ms = (value: number) => value.toFixed(1).padStart(6);

test('scrolling under Soft UI against the default look', async () => {
  const harness = await startBrowserHarness();
  const lines: string[] = [];
  try {
    for (const fixture of [logFile(), csvFile()]) {
      const scroller = fixture.name.endsWith('.csv') ? '.tiru-csv-scroll' : '.cm-scroller';
      for (const skin of ['default', 'neu']) {
        const page = await openUnder(harness, skin, fixture);
        const frames = await scrollFrames(page, scroller);
        lines.push(`${fixture.name.padEnd(8)} ${skin.padEnd(8)} frame median ${ms(median(frames))} ms   95th ${ms(percentile(frames, 0.95))} ms`);
        if (fixture.name.endsWith('.csv') && skin === 'default') {
          lines.push(`${fixture.name.padEnd(8)} skin switch: style and layout median ${ms(median(await skinSwitchTimes(page)))} ms`);
        }
        await page.close();
      }
    }
  } finally {
    await harness.close();
  }
  console.log(lines.join('\n'));
});

// Typing into the 50 MB log in the code view, in Debian's Chromium (run it like
// code_view_bench.ts, see web/test/browser/bench.config.ts): the log is opened through the
// fake bridge, edit mode is turned on and keys are typed at the end of the first line, a
// little faster than a quick typist. Each key's time runs from its keydown to the start of
// the frame that paints it; the draft flushes and saves the shell does meanwhile are included.
import type { Page } from 'playwright-core';
import { startBrowserHarness } from '../web/test/browser/browser_harness.ts';
import { logFile, median, putInFakeFiles, RECORD_KEYS } from './page_bench_fixtures.ts';

const keys = Number(process.env.TIRU_BENCH_KEYS ?? 40);
const gapMs = 60;

async function typeIntoLog(page: Page): Promise<number[]> {
  const fixture = logFile();
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.locator('[data-tiru-topbar]').waitFor();
  await putInFakeFiles(page, fixture);
  await page.evaluate((name) => window.__TIRU_FAKE_BRIDGE__!.handOverFiles([`/bench/${name}`]), fixture.name);
  await page.locator('.cm-content .cm-line').first().waitFor({ timeout: 600_000 });
  await page.locator('[data-tiru-topbar]').hover();
  await page.getByRole('button', { name: 'Edit', exact: true }).click();
  await page.locator('.cm-content[contenteditable="true"]').waitFor();
  await page.locator('.cm-content .cm-line').first().click();
  await page.keyboard.press('End');
  await page.evaluate(RECORD_KEYS);
  for (let i = 0; i < keys; i++) {
    await page.keyboard.press(String.fromCharCode(97 + (i % 26)));
    await page.waitForTimeout(gapMs);
  }
  await page.waitForTimeout(1_000);
  return page.evaluate(() => (window as unknown as { keyTimes: number[] }).keyTimes);
}

test('key to paint while typing into a 50 MB log', async () => {
  const harness = await startBrowserHarness();
  try {
    const { page } = await harness.openPage('/');
    const times = await typeIntoLog(page);
    const sorted = [...times].sort((a, b) => a - b);
    const p90 = sorted[Math.floor(sorted.length * 0.9)]!;
    console.log(
      `typing into big.log (${times.length} keys, one every ~${gapMs} ms): key to paint median ${median(times).toFixed(0)} ms, ` +
        `90th percentile ${p90.toFixed(0)} ms, worst ${sorted.at(-1)!.toFixed(0)} ms`,
    );
  } finally {
    await harness.close();
  }
});

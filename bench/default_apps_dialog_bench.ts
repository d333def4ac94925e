// The default-application dialog, from the click on its settings row to its four group rows
// on screen, in Debian's Chromium on the fake bridge (see web/test/browser/bench.config.ts for
// how to run it). The native status read it waits for is measured by default_open_bench.cpp.
import { startBrowserHarness, type BrowserHarness } from '../web/test/browser/browser_harness.ts';
import { median } from './page_bench_fixtures.ts';

const runs = Number(process.env.TIRU_BENCH_RUNS ?? 9);

const ext = (name: string, current: string | null) => ({ ext: name, tiru: false, current, previous: null });
// A desktop where our entry is installed and nothing is ours yet.
const status = {
  mode: 'linux',
  groups: [
    { id: 'markdown', exts: [ext('md', 'Text Editor'), ext('markdown', 'Text Editor')] },
    { id: 'image', exts: [ext('png', 'Image Viewer'), ext('jpg', 'Image Viewer'), ext('jpeg', 'Image Viewer')] },
    { id: 'video', exts: [ext('mp4', 'Videos'), ext('mov', 'Videos')] },
    { id: 'pdf', exts: [ext('pdf', 'Document Viewer')] },
  ],
};

let harness: BrowserHarness;
beforeAll(async () => {
  harness = await startBrowserHarness();
});
afterAll(async () => {
  await harness?.close();
});

test('default-application dialog: settings row clicked to rows shown', async () => {
  const times: number[] = [];
  for (let i = 0; i < runs; i++) {
    const { page } = await harness.openPage('/', {
      storage: { 'velt.lang': 'en', 'tiru:default-open-intro:v1': '1', 'bench:default-open-status': JSON.stringify(status) },
      fakeSetup: [(bridge) => (bridge.core.defaultOpen = JSON.parse(localStorage.getItem('bench:default-open-status')!))],
    });
    await page.locator('[data-tiru-topbar]').waitFor();
    await page.locator('[data-tiru-settings-button]').click();
    const row = page.getByRole('menuitem', { name: 'Default apps…' });
    await row.waitFor();
    times.push(
      await row.evaluate(
        (item) =>
          new Promise<number>((resolve) => {
            const start = performance.now();
            (item as HTMLElement).click();
            const tick = () => (document.querySelectorAll('[data-tiru-dop-group]').length >= 4 ? resolve(performance.now() - start) : requestAnimationFrame(tick));
            requestAnimationFrame(tick);
          }),
      ),
    );
    await page.close();
  }
  console.table({ 'click to rows shown (ms)': { median: median(times), min: Math.min(...times), max: Math.max(...times) } });
});

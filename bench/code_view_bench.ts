// The code view and the CSV table against the floor of the editor library alone, in
// Debian's Chromium (see web/test/browser/bench.config.ts for how to run it):
// - a generated 50 MB log file and a 200,000-row CSV;
// - time from the open to the first frame that shows the text, the JavaScript heap after a
//   garbage collection, and the time to show the end of the file (the code view scrolled to
//   its last line; the table on its last page, scrolled to its last row).
// The application opens the files through the page's fake bridge (reading, decoding and the
// shell's state included); the floor gets the text as a string and makes one editor.
import type { Page } from 'playwright-core';
import { startBrowserHarness, type BrowserHarness } from '../web/test/browser/browser_harness.ts';
import { bundleForPage } from '../web/test/page_bundle.ts';
import { csvFile, logFile, median, putInFakeFiles, serve, type Fixture } from './page_bench_fixtures.ts';

const runs = Number(process.env.TIRU_BENCH_RUNS ?? 3);

interface Sample {
  // Only the application: when the shell shows the file's name (read, decoded, in its state).
  openedMs: number;
  firstPaintMs: number;
  // What the open added to the JavaScript heap (the file's bytes or text were already there).
  heapMb: number;
  toEndMs: number;
}

async function heapMb(page: Page): Promise<number> {
  const session = await page.context().newCDPSession(page);
  await session.send('HeapProfiler.collectGarbage');
  const { usedSize } = await session.send('Runtime.getHeapUsage');
  await session.detach();
  return usedSize / 1024 / 1024;
}

// In the page: resolves on the first animation frame for which `done()` holds, with the
// time since `start`.
const FRAME_WAIT = `(start, done) => new Promise((resolve) => {
  const tick = () => (done() ? resolve(performance.now() - start) : requestAnimationFrame(tick));
  requestAnimationFrame(tick);
})`;

// Defined in every page: scrolls the editor down until its last line number is shown.
const SCROLL_TO_END = `window.scrollEditorToEnd = (start, lines, waitFrame) => waitFrame(start, () => {
  const scroller = document.querySelector('.cm-scroller');
  scroller.scrollTop = scroller.scrollHeight;
  const numbers = document.querySelectorAll('.cm-lineNumbers .cm-gutterElement');
  return numbers.length > 0 && numbers[numbers.length - 1].textContent === String(lines + 1);
});`;
declare function scrollEditorToEnd(start: number, lines: number, waitFrame: (start: number, done: () => boolean) => Promise<number>): Promise<number>;

// A page of the application, with the scroll helper in every document it loads.
async function benchPage(harness: BrowserHarness): Promise<Page> {
  const { page } = await harness.openPage('/');
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.addInitScript(SCROLL_TO_END);
  await page.evaluate(SCROLL_TO_END);
  return page;
}

async function application(harness: BrowserHarness, fixture: Fixture): Promise<Sample> {
  const page = await benchPage(harness);
  await page.locator('[data-tiru-topbar]').waitFor();
  await putInFakeFiles(page, fixture);
  const table = fixture.name.endsWith('.csv');
  const before = await heapMb(page);
  const [openedMs, firstPaintMs] = await page.evaluate(
    async ({ name, table, frameWait }) => {
      const waitFrame = eval(frameWait) as (start: number, done: () => boolean) => Promise<number>;
      const start = performance.now();
      void window.__TIRU_FAKE_BRIDGE__!.handOverFiles([`/bench/${name}`]);
      const label = () => document.querySelector('[data-tiru-file-identity] b')?.textContent === name;
      const opened = await waitFrame(start, label);
      const shown = await waitFrame(start, () =>
        table ? document.querySelector('.csv-host tbody tr') !== null : document.querySelector('.cm-content .cm-line') !== null,
      );
      return [opened, shown];
    },
    { name: fixture.name, table, frameWait: FRAME_WAIT },
  );
  const heap = (await heapMb(page)) - before;
  const toEndMs = await page.evaluate(
    ({ table, lines, frameWait }) => {
      const waitFrame = eval(frameWait) as (start: number, done: () => boolean) => Promise<number>;
      const start = performance.now();
      if (table) {
        const select = document.querySelector<HTMLSelectElement>('.tiru-csv-pager select')!;
        select.value = select.options[select.options.length - 1]!.value;
        select.dispatchEvent(new Event('change', { bubbles: true }));
        return waitFrame(start, () => {
          const scroller = document.querySelector('.tiru-csv-scroll')!;
          const last = document.querySelector('.csv-host tbody tr:last-child td')?.textContent;
          if (last !== String(lines - 1)) return false;
          if (scroller.scrollTop + scroller.clientHeight < scroller.scrollHeight - 1) scroller.scrollTop = scroller.scrollHeight;
          return scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 1;
        });
      }
      return scrollEditorToEnd(start, lines, waitFrame);
    },
    { table, lines: fixture.lines, frameWait: FRAME_WAIT },
  );
  await page.close();
  return { openedMs, firstPaintMs, heapMb: heap, toEndMs };
}

async function floor(harness: BrowserHarness, fixture: Fixture, editorScript: string): Promise<Sample> {
  const page = await benchPage(harness);
  await serve(page, fixture);
  await page.route('**/floor.html', (route) =>
    route.fulfill({ status: 200, contentType: 'text/html', body: '<body style="margin:0;height:100vh"><div id="host" style="height:100%"></div></body>' }),
  );
  await page.goto('http://127.0.0.1:9/floor.html');
  await page.addScriptTag({ content: editorScript });
  await page.evaluate(async (name) => {
    (window as unknown as { benchText: string }).benchText = await (await fetch(`/bench-data/${name}`)).text();
  }, fixture.name);
  const before = await heapMb(page);
  const firstPaintMs = await page.evaluate((frameWait) => {
    const waitFrame = eval(frameWait) as (start: number, done: () => boolean) => Promise<number>;
    const start = performance.now();
    const holder = window as unknown as { benchText: string; PlainEditor: { openPlain(text: string, parent: HTMLElement): unknown } };
    holder.PlainEditor.openPlain(holder.benchText, document.getElementById('host')!);
    return waitFrame(start, () => document.querySelector('.cm-content .cm-line') !== null);
  }, FRAME_WAIT);
  const heap = (await heapMb(page)) - before;
  const toEndMs = await page.evaluate(
    ({ lines, frameWait }) => {
      const waitFrame = eval(frameWait) as (start: number, done: () => boolean) => Promise<number>;
      return scrollEditorToEnd(performance.now(), lines, waitFrame);
    },
    { lines: fixture.lines, frameWait: FRAME_WAIT },
  );
  await page.close();
  return { openedMs: NaN, firstPaintMs, heapMb: heap, toEndMs };
}

function report(label: string, samples: Sample[]): string {
  const pick = (key: keyof Sample) => median(samples.map((sample) => sample[key])).toFixed(key === 'heapMb' ? 1 : 0);
  const opened = samples.every((sample) => Number.isNaN(sample.openedMs)) ? '     -' : pick('openedMs').padStart(6);
  return `${label.padEnd(26)} opened ${opened} ms   first paint ${pick('firstPaintMs').padStart(6)} ms   heap +${pick('heapMb').padStart(6)} MB   to the end ${pick('toEndMs').padStart(6)} ms`;
}

test('code view and CSV table against the editor library alone', async () => {
  const harness = await startBrowserHarness();
  const editorScript = await bundleForPage('../bench/plain_codemirror_page.ts', 'PlainEditor');
  const lines: string[] = [];
  try {
    for (const fixture of [logFile(), csvFile()]) {
      const ours: Sample[] = [];
      const plain: Sample[] = [];
      for (let run = 0; run < runs; run++) {
        ours.push(await application(harness, fixture));
        plain.push(await floor(harness, fixture, editorScript));
      }
      const megabytes = (fixture.text.length / 1024 / 1024).toFixed(1);
      lines.push(`${fixture.name} (${megabytes} MB, ${fixture.lines} lines), median of ${runs}:`);
      lines.push('  ' + report(fixture.name.endsWith('.csv') ? 'application (table)' : 'application (code view)', ours));
      lines.push('  ' + report('editor library alone', plain));
    }
  } finally {
    await harness.close();
  }
  console.log(lines.join('\n'));
});

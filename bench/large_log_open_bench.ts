// A large log from the open to the code view's first paint in the real program, against the floor of
// the same web view fetching the file through the asset scheme and showing it in the editor library
// alone, on the end-to-end harness (see web/test/e2e/bench.config.ts for how to run it):
// - sizes in MB from TIRU_BENCH_SIZES_MB (default "5,50,200"), to see that cost grows linearly;
// - the program: from handing the file over (a second launch with its path) to the first frame that
//   shows the code view's lines; the launch handover alone is timed with a tiny file beside it and
//   taken off before the ratio;
// - the floor: in the program's own page, fetch the asset URL, decode the text, make one editor and
//   wait for its first frame with lines.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { bundleForPage } from '../web/test/page_bundle.ts';
import { assetUrlOf, dismissSplash, openByLaunch } from '../web/test/e2e/page.ts';
import { startProgram, type RunningProgram } from '../web/test/e2e/program.ts';
import { logFile, median } from './page_bench_fixtures.ts';

const runs = Number(process.env.TIRU_BENCH_RUNS ?? 3);
const sizesMb = (process.env.TIRU_BENCH_SIZES_MB ?? '5,50,200').split(',').map(Number);

// The 50 MB log of the page benchmarks, cut or repeated to the size asked for.
function logOfSize(megabytes: number): string {
  const unit = logFile().text;
  const want = megabytes * 1024 * 1024;
  const text = unit.repeat(Math.ceil(want / unit.length)).slice(0, want);
  return text.slice(0, text.lastIndexOf('\n') + 1);
}

// Resolves once a frame shows code view lines for the file that the top bar names.
async function codeViewPainted(running: RunningProgram, name: string): Promise<void> {
  await running.driver.executeAsyncScript(
    `const [name, done] = arguments;
     const shown = () => document.querySelector('[data-tiru-file-identity] b')?.textContent === name &&
       document.querySelector('.cm-content .cm-line') !== null;
     const tick = () => (shown() ? done() : requestAnimationFrame(tick));
     requestAnimationFrame(tick);`,
    name,
  );
}

async function programMs(running: RunningProgram, path: string): Promise<number> {
  const start = Date.now();
  await openByLaunch(running, path, 600_000);
  await codeViewPainted(running, path.split('/').at(-1)!);
  return Date.now() - start;
}

async function floorMs(running: RunningProgram, path: string): Promise<number> {
  return running.driver.executeAsyncScript<number>(
    `const [url, done] = arguments;
     document.getElementById('bench-floor')?.remove();
     const host = document.createElement('div');
     host.id = 'bench-floor';
     host.style.cssText = 'position:fixed;inset:0;z-index:100000;background:white';
     document.body.append(host);
     const start = performance.now();
     fetch(url).then((r) => r.text()).then((text) => {
       window.PlainEditor.openPlain(text, host);
       const tick = () => (host.querySelector('.cm-content .cm-line') ? done(performance.now() - start) : requestAnimationFrame(tick));
       requestAnimationFrame(tick);
     });`,
    assetUrlOf(path),
  );
}

test('a large log opened in the code view against the asset fetch and the editor alone', async () => {
  const running = await startProgram();
  const lines: string[] = [];
  try {
    await running.driver.manage().setTimeouts({ script: 1_800_000 });
    await dismissSplash(running.driver);
    await running.driver.executeScript(await bundleForPage('../bench/plain_codemirror_page.ts', 'PlainEditor'));
    for (const megabytes of sizesMb) {
      const path = join(running.dirs.home, `big-${megabytes}.log`);
      writeFileSync(path, logOfSize(megabytes));
      const samples: Record<'program' | 'handover' | 'floor', number[]> = { program: [], handover: [], floor: [] };
      for (let run = 0; run < runs; run++) {
        const tiny = join(running.dirs.home, `tiny-${megabytes}-${run}.log`);
        writeFileSync(tiny, 'tiny\n');
        samples.handover.push(await programMs(running, tiny));
        samples.program.push(await programMs(running, path));
        samples.floor.push(await floorMs(running, path));
        await running.driver.executeScript("document.getElementById('bench-floor')?.remove();");
        console.log(`${megabytes} MB run ${run + 1}: handover ${samples.handover.at(-1)} ms, program ${samples.program.at(-1)} ms, floor ${samples.floor.at(-1)!.toFixed(0)} ms`);
      }
      const program = median(samples.program) - median(samples.handover);
      const floor = median(samples.floor);
      lines.push(
        `${String(megabytes).padStart(4)} MB: program ${program.toFixed(0)} ms after the handover ` +
          `(${median(samples.program)} ms with it), floor ${floor.toFixed(0)} ms, ratio ${(program / floor).toFixed(2)}`,
      );
    }
  } finally {
    await running.dispose();
  }
  console.log([`open to the code view's first paint, median of ${runs}:`, ...lines].join('\n'));
}, 3_600_000);

// The image view inside the real program against a bare <img> in the minimal WebKitGTK program,
// on the end-to-end harness (see web/test/e2e/bench.config.ts for how to run it):
// - a 20000 × 20000 PNG (four quarters) and an 8000 × 6000 JPEG made by ImageMagick;
// - the program: from handing the file over by a second launch to the first frame that shows
//   the picture; the floor: the minimal program navigated to a page holding only an <img> of the
//   same file, to its first frame with the picture decoded;
// - the peak resident memory of the web processes of each, read from /proc.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { quartersPng } from '../web/test/support/quarters_png.ts';
import { dismissSplash } from '../web/test/e2e/page.ts';
import { buildDir, startProgram, type RunningProgram } from '../web/test/e2e/program.ts';
import { median } from './page_bench_fixtures.ts';

const runs = Number(process.env.TIRU_BENCH_RUNS ?? 3);

const pictures: { name: string; bytes: () => Buffer }[] = [
  { name: 'quarters.png', bytes: () => Buffer.from(quartersPng(20000, 20000)) },
  { name: 'gradient.jpg', bytes: () => execFileSync('convert', ['-size', '8000x6000', 'gradient:orange-navy', '-quality', '90', 'jpg:-'], { maxBuffer: 1 << 30 }) },
];

// The highest resident size any web process below `pid` reached, in MB.
function webProcessPeakMb(pid: number): number {
  const children = (parent: number): number[] =>
    readdirSync('/proc')
      .filter((entry) => /^\d+$/.test(entry))
      .map(Number)
      .filter((child) => {
        try {
          return Number(readFileSync(`/proc/${child}/stat`, 'utf8').split(') ')[1]!.split(' ')[1]) === parent;
        } catch {
          return false;
        }
      });
  const below = (parent: number): number[] => children(parent).flatMap((child) => [child, ...below(child)]);
  let peak = 0;
  for (const each of below(pid)) {
    try {
      if (!readFileSync(`/proc/${each}/cmdline`, 'utf8').includes('WebKitWebProcess')) continue;
      const hwm = /VmHWM:\s+(\d+) kB/.exec(readFileSync(`/proc/${each}/status`, 'utf8'));
      if (hwm) peak = Math.max(peak, Number(hwm[1]) / 1024);
    } catch {
      // ended meanwhile
    }
  }
  return peak;
}

const FIRST_FRAME = `const [selector, done] = arguments;
  const tick = () => {
    const image = document.querySelector(selector);
    if (image && image.complete && image.naturalWidth > 0 && (selector !== '[data-picture-box] img' || document.querySelector('.tiru-picture-status'))) done(true);
    else requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);`;

async function waitForPicture(driver: RunningProgram['driver'], selector: string): Promise<void> {
  await driver.executeAsyncScript(FIRST_FRAME, selector);
}

test('the image view in the program against a bare <img> in the minimal web view', async () => {
  const samples: Record<string, number[]> = {};
  const push = (key: string, value: number) => (samples[key] ??= []).push(value);
  for (const picture of pictures) {
    const bytes = picture.bytes();
    for (let run = 0; run < runs; run++) {
      const program = await startProgram();
      try {
        await dismissSplash(program.driver);
        await program.driver.manage().setTimeouts({ script: 600_000 });
        const file = join(program.dirs.home, picture.name);
        writeFileSync(file, bytes);
        const start = Date.now();
        await program.launchAgain([file]);
        await waitForPicture(program.driver, '[data-picture-box] img');
        push(`${picture.name} view`, Date.now() - start);
        push(`${picture.name} view peak`, webProcessPeakMb(program.pid()));
      } finally {
        await program.dispose();
      }

      const floor = await startProgram(join(buildDir, 'tiru_webview_floor'), 'webview-floor');
      try {
        await floor.driver.manage().setTimeouts({ script: 600_000 });
        const file = join(floor.dirs.home, picture.name);
        writeFileSync(file, bytes);
        const page = join(floor.dirs.home, 'picture.html');
        writeFileSync(page, `<!doctype html><body style="margin:0"><img src="${picture.name}" style="max-width:100vw;max-height:100vh"></body>`);
        const start = Date.now();
        await floor.driver.get(`file://${page}`);
        await waitForPicture(floor.driver, 'img');
        push(`${picture.name} floor`, Date.now() - start);
        push(`${picture.name} floor peak`, webProcessPeakMb(floor.pid()));
      } finally {
        await floor.dispose();
      }
      console.log(`${picture.name}, run ${run + 1}: view ${samples[`${picture.name} view`]!.at(-1)} ms, floor ${samples[`${picture.name} floor`]!.at(-1)} ms`);
    }
  }
  const m = (key: string) => median(samples[key]!);
  console.log(
    pictures
      .map(({ name }) =>
        [
          `${name} (median of ${runs}):`,
          `  program, handover to the first frame with the picture: ${m(`${name} view`)} ms, web process peak ${m(`${name} view peak`).toFixed(0)} MB`,
          `  floor, bare <img> in the minimal web view: ${m(`${name} floor`)} ms, web process peak ${m(`${name} floor peak`).toFixed(0)} MB (ratio ${(m(`${name} view`) / m(`${name} floor`)).toFixed(2)})`,
        ].join('\n'),
      )
      .join('\n'),
  );
}, 3_600_000);

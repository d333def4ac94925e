// The HTML view against a bare WebKit web view loading the same file, on the end-to-end harness
// (see web/test/e2e/bench.config.ts for how to run it):
// - a generated 20 MB HTML page with 500 local pictures in a folder beside it;
// - the program: from handing the file to the running program (a second launch with its path)
//   to every picture in the view's frame decoded, its local references inlined on the way;
//   the launch handover alone is timed with a tiny file and reported beside it;
// - the floor: the minimal WebKitGTK program navigated to the file's file: address, to the
//   same point.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { dismissSplash, openByLaunch } from '../web/test/e2e/page.ts';
import { buildDir, startProgram, type RunningProgram } from '../web/test/e2e/program.ts';

type WebDriver = RunningProgram['driver'];

const TARGET_BYTES = Number(process.env.TIRU_BENCH_MB ?? 20) * 1024 * 1024;
const PICTURES = 500;
const runs = Number(process.env.TIRU_BENCH_RUNS ?? 3);

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
}

// A 1 × 1 PNG with its own trailing bytes, so that no two pictures are the same file.
function png(seed: number): Buffer {
  const base = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');
  return Buffer.concat([base, Buffer.from(`seed${seed}`)]);
}

function makePage(folder: string, name: string): string {
  mkdirSync(join(folder, 'img'), { recursive: true });
  const paragraph = '<p>The quick brown fox jumps over the lazy dog, again and again, in a long generated page.</p>\n';
  const paragraphs = Math.ceil(TARGET_BYTES / paragraph.length);
  const every = Math.floor(paragraphs / PICTURES);
  const parts: string[] = ['<!doctype html><html><head><meta charset="utf-8"><title>big</title></head><body>\n'];
  for (let i = 0; i < paragraphs; i++) {
    parts.push(paragraph);
    if (i % every === 0 && i / every < PICTURES) {
      const n = i / every;
      writeFileSync(join(folder, 'img', `p${n}.png`), png(n));
      parts.push(`<img src="img/p${n}.png" width="16" height="16" alt="p${n}">\n`);
    }
  }
  parts.push('</body></html>\n');
  const path = join(folder, name);
  writeFileSync(path, parts.join(''));
  return path;
}

const allPicturesShown = (count: number) =>
  `return document.images.length === ${count} && Array.from(document.images).every((image) => image.complete && image.naturalWidth > 0);`;

// Polls inside the HTML view's frame until its pictures are all decoded.
async function viewShowsPictures(driver: WebDriver, count: number): Promise<void> {
  for (;;) {
    const frame = (await driver.findElements({ css: 'iframe[title="html-view"]' }))[0];
    if (frame) {
      try {
        await driver.switchTo().frame(frame);
        if (await driver.executeScript<boolean>(allPicturesShown(count))) return;
      } catch {
        // The frame was replaced while we looked: look again.
      } finally {
        await driver.switchTo().defaultContent();
      }
    }
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

test('the HTML view of a 20 MB page with 500 local pictures against a bare web view', async () => {
  const samples: Record<string, number[]> = { view: [], handover: [], floor: [] };
  let megabytes = 0;
  const running = await startProgram();
  try {
    const driver = running.driver;
    await dismissSplash(driver);
    const folder = join(running.dirs.home, 'site');
    const big = makePage(folder, 'big.html');
    megabytes = TARGET_BYTES / 1024 / 1024;
    for (let run = 0; run < runs; run++) {
      const tiny = join(folder, `tiny-${run}.txt`);
      writeFileSync(tiny, 'tiny\n');
      let start = Date.now();
      await openByLaunch(running, tiny, 600_000);
      samples.handover!.push(Date.now() - start);

      start = Date.now();
      await openByLaunch(running, big, 600_000);
      await viewShowsPictures(driver, PICTURES);
      samples.view!.push(Date.now() - start);
      console.log(`run ${run + 1}: handover ${samples.handover!.at(-1)} ms, view ${samples.view!.at(-1)} ms`);
    }
  } finally {
    await running.dispose();
  }

  const floor = await startProgram(join(buildDir, 'tiru_webview_floor'), 'webview-floor');
  try {
    const folder = join(floor.dirs.home, 'site');
    const big = makePage(folder, 'big.html');
    for (let run = 0; run < runs; run++) {
      await floor.driver.get('about:blank');
      const start = Date.now();
      await floor.driver.get(`file://${big}`);
      await floor.driver.wait(async () => floor.driver.executeScript<boolean>(allPicturesShown(PICTURES)), 600_000);
      samples.floor!.push(Date.now() - start);
      console.log(`run ${run + 1}: floor ${samples.floor!.at(-1)} ms`);
    }
  } finally {
    await floor.dispose();
  }
  const m = (key: string) => median(samples[key]!);
  console.log(
    [
      `HTML view, ${megabytes.toFixed(0)} MB page with ${PICTURES} local pictures (median of ${runs}):`,
      `  program, handover to every picture shown: ${m('view')} ms (of which the launch handover of a tiny file takes about ${m('handover')} ms)`,
      `  floor, bare web view loading the file: ${m('floor')} ms (ratio ${(m('view') / m('floor')).toFixed(2)})`,
    ].join('\n'),
  );
}, 3_600_000);

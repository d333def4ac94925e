// The image view against a bare <img> of the same bytes, in Debian's Chromium (see
// web/test/browser/bench.config.ts for how to run it):
// - a 20000 × 20000 PNG (four quarters) and an 8000 × 6000 JPEG made by ImageMagick;
// - time from the open to the first frame that shows the picture, and the JavaScript heap
//   after a garbage collection;
// - the redraw time of the visible-part canvas per scroll frame (the PNG at its own pixels).
// The application opens the file through the fake bridge; the floor makes one <img> from
// the same bytes in a blank page of the same engine.
import { execFileSync } from 'node:child_process';
import type { Page } from 'playwright-core';
import { startBrowserHarness, type BrowserHarness } from '../web/test/browser/browser_harness.ts';
import { quartersPng } from '../web/test/support/quarters_png.ts';
import { median } from './page_bench_fixtures.ts';

const runs = Number(process.env.TIRU_BENCH_RUNS ?? 3);

interface Picture {
  name: string;
  type: string;
  bytes: Buffer;
}

const jpeg = (name: string, size: string): Picture => ({
  name,
  type: 'image/jpeg',
  bytes: execFileSync('convert', ['-size', size, 'gradient:orange-navy', '-quality', '90', 'jpg:-'], { maxBuffer: 1 << 30 }),
});

async function heapMb(page: Page): Promise<number> {
  const session = await page.context().newCDPSession(page);
  await session.send('HeapProfiler.collectGarbage');
  const { usedSize } = await session.send('Runtime.getHeapUsage');
  await session.detach();
  return usedSize / 1024 / 1024;
}

async function putBytes(page: Page, picture: Picture): Promise<void> {
  await page.route(`**/bench-data/${picture.name}`, (route) => route.fulfill({ status: 200, contentType: picture.type, body: picture.bytes }));
  await page.evaluate(async (name) => {
    const bytes = new Uint8Array(await (await fetch(`/bench-data/${name}`)).arrayBuffer());
    window.__TIRU_FAKE_BRIDGE__!.core.fs.makeDirs('/bench');
    window.__TIRU_FAKE_BRIDGE__!.core.fs.writeFile(`/bench/${name}`, bytes);
    (window as unknown as { benchBytes: Uint8Array }).benchBytes = bytes;
  }, picture.name);
}

async function application(harness: BrowserHarness, picture: Picture): Promise<{ firstPaintMs: number; heapMb: number }> {
  const { page } = await harness.openPage('/');
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.locator('[data-tiru-topbar]').waitFor();
  await putBytes(page, picture);
  const firstPaintMs = await page.evaluate(
    (path) =>
      new Promise<number>((resolve) => {
        const start = performance.now();
        window.__TIRU_FAKE_BRIDGE__!.handOverFiles([path]);
        const tick = () => {
          const image = document.querySelector<HTMLImageElement>('[data-picture-box] img');
          if (document.querySelector('.tiru-picture-status') && image?.complete) resolve(performance.now() - start);
          else requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      }),
    `/bench/${picture.name}`,
  );
  const heap = await heapMb(page);
  await page.close();
  return { firstPaintMs, heapMb: heap };
}

async function floor(harness: BrowserHarness, picture: Picture): Promise<{ firstPaintMs: number; heapMb: number }> {
  const { page } = await harness.openPage('/');
  await putBytes(page, picture);
  const firstPaintMs = await page.evaluate(
    (type) =>
      new Promise<number>((resolve) => {
        document.body.innerHTML = '';
        const start = performance.now();
        const image = document.createElement('img');
        image.style.maxWidth = '100vw';
        image.style.maxHeight = '100vh';
        image.src = URL.createObjectURL(new Blob([(window as unknown as { benchBytes: Uint8Array }).benchBytes as BlobPart], { type }));
        document.body.append(image);
        const tick = () => (image.complete && image.naturalWidth > 0 ? resolve(performance.now() - start) : requestAnimationFrame(tick));
        requestAnimationFrame(tick);
      }),
    picture.type,
  );
  const heap = await heapMb(page);
  await page.close();
  return { firstPaintMs, heapMb: heap };
}

// Scrolls the visible-part canvas frame by frame and answers the median frame time.
async function scrollFrames(harness: BrowserHarness, picture: Picture): Promise<number> {
  const { page } = await harness.openPage('/');
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.locator('[data-tiru-topbar]').waitFor();
  await putBytes(page, picture);
  await page.evaluate((path) => window.__TIRU_FAKE_BRIDGE__!.handOverFiles([path]), `/bench/${picture.name}`);
  await page.locator('.tiru-picture-status').waitFor({ timeout: 120_000 });
  await page.getByRole('button', { name: 'Original pixels' }).click();
  await page.locator('[data-visible-part]').waitFor();
  const frames = await page.evaluate(
    () =>
      new Promise<number[]>((resolve) => {
        const scroller = document.querySelector<HTMLElement>('.tiru-picture-scroll')!;
        const times: number[] = [];
        let last = performance.now();
        const tick = () => {
          const now = performance.now();
          times.push(now - last);
          last = now;
          scroller.scrollTop += 97;
          scroller.scrollLeft += 61;
          if (times.length < 120) requestAnimationFrame(tick);
          else resolve(times.slice(1));
        };
        requestAnimationFrame(tick);
      }),
  );
  await page.close();
  return median(frames);
}

let harness: BrowserHarness;
beforeAll(async () => {
  harness = await startBrowserHarness();
});
afterAll(async () => {
  await harness?.close();
});

const pictures = (): Picture[] => [
  { name: 'huge.png', type: 'image/png', bytes: Buffer.from(quartersPng(20000, 20000)) },
  jpeg('photo.jpg', '8000x6000'),
];

test('image view: open to first paint and heap, against a bare <img>', async () => {
  for (const item of pictures()) {
    const app: Array<{ firstPaintMs: number; heapMb: number }> = [];
    const bare: Array<{ firstPaintMs: number; heapMb: number }> = [];
    for (let i = 0; i < runs; i += 1) {
      app.push(await application(harness, item));
      bare.push(await floor(harness, item));
    }
    console.log(
      `${item.name} (${(item.bytes.length / 1e6).toFixed(1)} MB): first paint ${median(app.map((s) => s.firstPaintMs)).toFixed(0)} ms ` +
        `(bare <img> ${median(bare.map((s) => s.firstPaintMs)).toFixed(0)} ms), heap ${median(app.map((s) => s.heapMb)).toFixed(1)} MB ` +
        `(bare ${median(bare.map((s) => s.heapMb)).toFixed(1)} MB)`,
    );
    if (item.name.endsWith('.png')) console.log(`${item.name}: visible-part canvas, median frame while scrolling ${(await scrollFrames(harness, item)).toFixed(1)} ms`);
  }
});

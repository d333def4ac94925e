import { execFileSync } from 'node:child_process';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { quartersPng } from '../support/quarters_png.ts';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { argsOfCalls, answerWith } from './fake_bridge_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

interface PictureSpec {
  path: string;
  width: number;
  height: number;
  type?: string;
  // Pixels per metre written as a pHYs chunk right after the header.
  pixelsPerMetre?: number;
}

// Draws four coloured quarters and a green square at (width/2, height/2) in the page,
// encodes the picture and stores it in the fake file system.
async function storePicture(page: Page, spec: PictureSpec): Promise<void> {
  await page.evaluate(async ({ path, width, height, type, pixelsPerMetre }) => {
    const canvas = new OffscreenCanvas(width, height);
    const context = canvas.getContext('2d')!;
    const colours = ['#ff0000', '#0000ff', '#ffff00', '#000000'];
    colours.forEach((colour, i) => {
      context.fillStyle = colour;
      context.fillRect((i % 2) * (width / 2), Math.floor(i / 2) * (height / 2), width / 2, height / 2);
    });
    context.fillStyle = '#00ff00';
    context.fillRect(width / 2, height / 2, Math.max(1, width / 60), Math.max(1, height / 45));
    let bytes = new Uint8Array(await (await canvas.convertToBlob({ type: type ?? 'image/png' })).arrayBuffer());
    if (pixelsPerMetre) {
      const chunk = new Uint8Array(21);
      const view = new DataView(chunk.buffer);
      view.setUint32(0, 9);
      chunk.set([0x70, 0x48, 0x59, 0x73], 4);
      view.setUint32(8, pixelsPerMetre);
      view.setUint32(12, pixelsPerMetre);
      chunk[16] = 1;
      bytes = new Uint8Array([...bytes.subarray(0, 33), ...chunk, ...bytes.subarray(33)]);
    }
    window.__TIRU_FAKE_BRIDGE__!.core.fs.makeDirs('/pics');
    window.__TIRU_FAKE_BRIDGE__!.core.fs.writeFile(path, bytes);
  }, spec);
}

async function storeBytes(page: Page, path: string, bytes: Uint8Array): Promise<void> {
  await page.evaluate(
    ([target, base64]) => {
      window.__TIRU_FAKE_BRIDGE__!.core.fs.makeDirs('/pics');
      window.__TIRU_FAKE_BRIDGE__!.core.fs.writeFile(target, Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
    },
    [path, Buffer.from(bytes).toString('base64')] as const,
  );
}

async function openApp(options: { width?: number; height?: number; ratio?: number } = {}): Promise<Page> {
  const { page } = await harness.openPage('/');
  await page.setViewportSize({ width: options.width ?? 1280, height: options.height ?? 900 });
  if (options.ratio) {
    const session = await page.context().newCDPSession(page);
    await session.send('Emulation.setDeviceMetricsOverride', {
      width: options.width ?? 1280,
      height: options.height ?? 900,
      deviceScaleFactor: options.ratio,
      mobile: false,
    });
  }
  await page.locator('[data-tiru-topbar]').waitFor();
  return page;
}

const openFile = (page: Page, path: string) => page.evaluate((p) => window.__TIRU_FAKE_BRIDGE__!.handOverFiles([p]), path);
const pictureBox = (page: Page) => page.locator('[data-picture-box]');
const boxSize = (page: Page) => pictureBox(page).evaluate((node) => ({ width: node.getBoundingClientRect().width, height: node.getBoundingClientRect().height }));
const status = (page: Page) => page.locator('.tiru-picture-status');

function pngSize(base64: string): { width: number; height: number; signature: string } {
  const bytes = Buffer.from(base64, 'base64');
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20), signature: bytes.subarray(1, 4).toString('latin1') };
}

test('fit and original pixels at ratio 2: a 144 dpi picture paints at its print size', { timeout: 60_000 }, async () => {
  const page = await openApp({ width: 1800, height: 1400, ratio: 2 });
  await storePicture(page, { path: '/pics/print.png', width: 3000, height: 2000, pixelsPerMetre: 5669 });
  await openFile(page, '/pics/print.png');
  await expect.poll(() => status(page).textContent()).toContain('Source 3000 × 2000');
  const fitted = await boxSize(page);
  expect(fitted.width).toBeCloseTo(1500, 0);
  expect(fitted.height).toBeCloseTo(1000, 0);
  // 5669 pixels per metre is 143.99 dpi.
  expect(Number(await status(page).getAttribute('data-image-effective-density'))).toBeCloseTo(1, 3);

  await page.getByRole('button', { name: 'Original pixels' }).click();
  await expect.poll(() => boxSize(page)).toEqual({ width: 1500, height: 1000 });
  await expect(status(page).getAttribute('aria-label')).resolves.toBe(
    'Source 3000 × 2000; painted 1500.00 × 1000.00 CSS pixels; DPR 2; effective density 1.0000',
  );
});

test('a 12000 × 9000 picture at its own pixels is drawn through the visible-part canvas', { timeout: 120_000 }, async () => {
  const page = await openApp();
  await storeBytes(page, '/pics/huge.png', quartersPng(12000, 9000));
  await openFile(page, '/pics/huge.png');
  await expect.poll(() => status(page).textContent(), { timeout: 20_000 }).toContain('Source 12000 × 9000');
  await expect(page.locator('[data-visible-part]').count()).resolves.toBe(0);

  await page.getByRole('button', { name: 'Original pixels' }).click();
  const part = page.locator('[data-visible-part]');
  await part.waitFor();
  // Scroll so that the green square (at 6000, 4500 in the picture) is in view.
  const scroller = page.locator('.tiru-picture-scroll');
  await scroller.evaluate((node) => {
    node.scrollLeft = 6000 + 24 - 300;
    node.scrollTop = 4500 + 24 - 200;
  });
  // Around the square: the quarters red, blue, yellow.
  await expect
    .poll(() =>
      part.evaluate((node: HTMLCanvasElement) => {
        const box = node.getBoundingClientRect();
        const picture = node.parentElement!.getBoundingClientRect();
        const sample = (x: number, y: number) => {
          const cx = Math.round(((x - (box.left - picture.left)) * node.width) / box.width);
          const cy = Math.round(((y - (box.top - picture.top)) * node.height) / box.height);
          return [...node.getContext('2d')!.getImageData(cx, cy, 1, 1).data.slice(0, 3)];
        };
        return [sample(6050, 4550), sample(5900, 4400), sample(6100, 4400), sample(5900, 4600)];
      }),
    )
    .toEqual([[0, 255, 0], [255, 0, 0], [0, 0, 255], [255, 255, 0]]);
  await expect(pictureBox(page).locator('img').evaluate((img) => getComputedStyle(img).visibility)).resolves.toBe('hidden');
});

test('rotate, write a label and save: a PNG with width and height swapped replaces the file', async () => {
  const page = await openApp();
  await storePicture(page, { path: '/pics/wide.png', width: 400, height: 200 });
  await openFile(page, '/pics/wide.png');
  await expect.poll(() => status(page).textContent()).toContain('Source 400 × 200');

  await page.getByRole('button', { name: 'Rotate right' }).click();
  await expect.poll(() => status(page).textContent()).toContain('Source 200 × 400');
  await page.getByRole('button', { name: 'Add text' }).click();
  const box = await pictureBox(page).boundingBox();
  await page.mouse.click(box!.x + box!.width * 0.2, box!.y + box!.height * 0.2);
  await page.getByPlaceholder('Type here').fill('Hi');
  await page.getByPlaceholder('Type here').press('Enter');
  await page.getByRole('button', { name: 'Done' }).click();
  await expect(page.getByText('Unsaved changes')).toBeDefined();
  await page.getByRole('button', { name: 'Undo' }).waitFor();

  await page.getByRole('button', { name: 'Save', exact: true }).click();
  await page.getByRole('button', { name: 'Overwrite' }).click();
  await expect.poll(() => page.locator('.tiru-image-notice').textContent()).toBe('Saved');
  const [args] = (await argsOfCalls(page, 'replace_base64_file')) as Array<{ path: string; data: string }>;
  expect(args!.path).toBe('/pics/wide.png');
  expect(pngSize(args!.data)).toEqual({ width: 200, height: 400, signature: 'PNG' });
  await expect(page.getByRole('button', { name: 'Undo' }).count()).resolves.toBe(0);
});

test('a locked file keeps the edits unsaved and says it is read-only', async () => {
  const page = await openApp();
  await storePicture(page, { path: '/pics/locked.jpg', width: 300, height: 200, type: 'image/jpeg' });
  await openFile(page, '/pics/locked.jpg');
  await expect.poll(() => status(page).textContent()).toContain('Source 300 × 200');
  await page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.failNext('replace_base64_file', 'replace-readonly'));
  await page.getByRole('button', { name: 'Rotate left' }).click();
  await page.getByRole('button', { name: 'Save', exact: true }).click();
  await page.getByRole('button', { name: 'Overwrite' }).click();
  await expect.poll(() => page.locator('.tiru-image-notice').textContent()).toBe(
    'This image is read-only (locked), so it was not overwritten. Use Save as to keep a copy.',
  );
  await expect(page.getByText('Unsaved changes').count()).resolves.toBe(1);
});

test('an edited WebP offers only Save as, which writes a PNG', async () => {
  const page = await openApp();
  await storePicture(page, { path: '/pics/photo.webp', width: 300, height: 100, type: 'image/webp' });
  await openFile(page, '/pics/photo.webp');
  await expect.poll(() => status(page).textContent()).toContain('Source 300 × 100');
  await page.getByRole('button', { name: 'Rotate left' }).click();
  await page.getByRole('button', { name: 'Save as', exact: true }).waitFor();
  await expect(page.getByRole('button', { name: 'Save', exact: true }).count()).resolves.toBe(0);

  await answerWith(page, 'save_dialog_native', ['/pics/turned']);
  await page.getByRole('button', { name: 'Save as', exact: true }).click();
  await expect.poll(() => page.locator('.tiru-image-notice').textContent()).toBe('Saved as turned.png');
  const [dialog] = (await argsOfCalls(page, 'save_dialog_native')) as Array<{ defaultName: string; dir: string }>;
  expect(dialog).toEqual({ defaultName: 'photo-edited.png', dir: '/pics' });
  const [args] = (await argsOfCalls(page, 'write_base64_file')) as Array<{ path: string; data: string }>;
  expect(args!.path).toBe('/pics/turned.png');
  expect(pngSize(args!.data)).toEqual({ width: 100, height: 300, signature: 'PNG' });
});

test('text recognition: running, the lines, copy; and the failure texts', async () => {
  const page = await openApp();
  await storePicture(page, { path: '/pics/words.png', width: 200, height: 100 });
  await openFile(page, '/pics/words.png');
  await expect.poll(() => status(page).textContent()).toContain('Source 200 × 100');

  await page.evaluate(() => {
    let release: () => void = () => undefined;
    const gate = new Promise<void>((resolve) => (release = resolve));
    (window as unknown as { releaseOcr: () => void }).releaseOcr = release;
    window.__TIRU_FAKE_BRIDGE__!.override('ocr_image', async () => {
      await gate;
      return ['Hello 你好', '繁體中文'];
    });
  });
  await page.getByRole('button', { name: 'Copy text in image' }).click();
  await expect.poll(() => page.locator('.tiru-ocr-panel').textContent()).toContain('Recognizing…');
  await expect(page.getByRole('button', { name: 'Copy text in image' }).isDisabled()).resolves.toBe(true);
  await page.evaluate(() => (window as unknown as { releaseOcr: () => void }).releaseOcr());
  await expect.poll(() => page.locator('.tiru-ocr-panel textarea').inputValue()).toBe('Hello 你好\n繁體中文');
  const [call] = (await argsOfCalls(page, 'ocr_image')) as Array<{ data: string }>;
  expect(pngSize(call!.data)).toEqual({ width: 200, height: 100, signature: 'PNG' });

  const cases: Array<[unknown, string]> = [
    [[], 'No text found in this image'],
    ['ocr-unavailable', 'This system has no built-in text recognition'],
    ['ocr-failed: the image could not be decoded', 'Recognition failed. Try a clearer image.'],
  ];
  for (const [answer, text] of cases) {
    await page.locator('.tiru-ocr-panel').getByRole('button', { name: 'Close' }).click();
    if (typeof answer === 'string') {
      await page.evaluate((error) => {
        window.__TIRU_FAKE_BRIDGE__!.override('ocr_image', () => {
          throw new Error(error);
        });
      }, answer);
    } else {
      await answerWith(page, 'ocr_image', [answer]);
    }
    await page.getByRole('button', { name: 'Copy text in image' }).click();
    await expect.poll(() => page.locator('.tiru-ocr-panel').textContent()).toContain(text);
  }
});

test('opening another file with unsaved picture edits asks first', async () => {
  const page = await openApp();
  await storePicture(page, { path: '/pics/a.png', width: 120, height: 80 });
  await storePicture(page, { path: '/pics/b.png', width: 50, height: 50 });
  await openFile(page, '/pics/a.png');
  await expect.poll(() => status(page).textContent()).toContain('Source 120 × 80');
  await page.getByRole('button', { name: 'Rotate right' }).click();
  await page.getByText('Unsaved changes').waitFor();
  await openFile(page, '/pics/b.png');
  await page.locator('[data-tiru-close-protection="decision"]').waitFor();
  await expect(status(page).textContent()).resolves.toContain('Source 80 × 120');

  // Undoing back to the file's picture needs no question.
  await page.locator('[data-tiru-close-protection="decision"]').getByRole('button', { name: 'Cancel' }).click();
  await page.getByRole('button', { name: 'Undo' }).click();
  await openFile(page, '/pics/b.png');
  await expect.poll(() => status(page).textContent()).toContain('Source 50 × 50');
});

test('damaged, empty, mislabelled and oversized pictures show the failure view; the next file opens', { timeout: 90_000 }, async () => {
  const page = await openApp();
  await storePicture(page, { path: '/pics/good.png', width: 64, height: 48 });
  const good = await page.evaluate(() => [...window.__TIRU_FAKE_BRIDGE__!.core.fs.readFile('/pics/good.png')]);
  const huge = Uint8Array.from(good);
  new DataView(huge.buffer).setUint32(16, 100_000);
  new DataView(huge.buffer).setUint32(20, 100_000);
  const bad: Array<[string, Uint8Array]> = [
    ['/pics/truncated.png', Uint8Array.from(good.slice(0, 60))],
    ['/pics/empty.png', new Uint8Array()],
    ['/pics/text.png', new TextEncoder().encode('this is not a picture at all\n')],
    ['/pics/declared.png', huge],
    ['/pics/truncated.jpg', Uint8Array.from([0xff, 0xd8, 0xff, 0xe0, 0, 16, 0x4a, 0x46])],
  ];
  for (const [path, bytes] of bad) {
    await storeBytes(page, path, bytes);
    await openFile(page, path);
    const name = path.split('/').pop()!;
    await expect.poll(() => page.locator('.tiru-image-failed').textContent()).toBe(`🖼️Couldn't open this image${name}`);
    await openFile(page, '/pics/good.png');
    await expect.poll(() => status(page).textContent()).toContain('Source 64 × 48');
  }
});

test('a TIFF is decoded in a worker and shown at its natural size', async () => {
  const page = await openApp();
  const tiff = execFileSync('convert', ['-size', '90x60', 'gradient:red-blue', '-alpha', 'off', '-compress', 'Zip', 'tiff:-']);
  await storeBytes(page, '/pics/scan.tiff', new Uint8Array(tiff));
  await openFile(page, '/pics/scan.tiff');
  await expect.poll(() => status(page).textContent()).toContain('Source 90 × 60');
  await expect(page.getByRole('button', { name: 'Rotate left' }).count()).resolves.toBe(0);
});

test('the context menu saves a copy, reveals the file and closes on Escape', async () => {
  const page = await openApp();
  await storePicture(page, { path: '/pics/menu.png', width: 64, height: 48 });
  await openFile(page, '/pics/menu.png');
  await expect.poll(() => status(page).textContent()).toContain('Source 64 × 48');
  await answerWith(page, 'save_dialog_native', ['/pics/menu copy']);
  await pictureBox(page).click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Save a copy…' }).click();
  await expect.poll(() => argsOfCalls(page, 'copy_file_to')).toEqual([{ src: '/pics/menu.png', dst: '/pics/menu copy.png' }]);
  await expect(page.getByRole('menu').count()).resolves.toBe(0);

  await pictureBox(page).click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Reveal in Finder' }).click();
  await expect.poll(() => argsOfCalls(page, 'reveal_in_finder')).toEqual([{ path: '/pics/menu.png' }]);
  await pictureBox(page).click({ button: 'right' });
  await page.keyboard.press('Escape');
  await expect(page.getByRole('menu').count()).resolves.toBe(0);
});

test('wheel notches zoom one step each and keep the picture point under the pointer', async () => {
  const page = await openApp({ width: 1200, height: 900 });
  await storePicture(page, { path: '/pics/wheel.png', width: 1000, height: 700 });
  await openFile(page, '/pics/wheel.png');
  await expect.poll(() => status(page).textContent()).toContain('Source 1000 × 700');
  const start = (await pictureBox(page).boundingBox())!;
  const pointer = { x: start.x + start.width * 0.6, y: start.y + start.height * 0.6 };
  await page.mouse.move(pointer.x, pointer.y);
  for (let i = 0; i < 4; i += 1) await page.mouse.wheel(0, -100);
  await expect.poll(() => page.locator('.tiru-topbar-zoom-value').textContent()).toBe('140%');
  await expect.poll(async () => Math.round((await pictureBox(page).boundingBox())!.width)).toBe(Math.round(start.width * 1.4));
  // The picture overflows the window now: one more step keeps the point under the pointer.
  const before = (await pictureBox(page).boundingBox())!;
  const point = { x: (pointer.x - before.x) / before.width, y: (pointer.y - before.y) / before.height };
  await page.mouse.wheel(0, -100);
  await expect.poll(() => page.locator('.tiru-topbar-zoom-value').textContent()).toBe('150%');
  await expect.poll(async () => Math.round((await pictureBox(page).boundingBox())!.width)).toBe(Math.round(start.width * 1.5));
  const after = (await pictureBox(page).boundingBox())!;
  expect((pointer.x - after.x) / after.width).toBeCloseTo(point.x, 3);
  expect((pointer.y - after.y) / after.height).toBeCloseTo(point.y, 3);
});

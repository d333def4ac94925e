import { afterAll, beforeAll, expect, test } from 'vitest';
import { withBmpHeader } from '../../src/views/pptx/legacy_ppt';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

// A 2 × 1 bitmap as a presentation stores it: info header (24-bit, or 32-bit bit fields),
// then the pixels, without the file header.
function dib(bitFields: boolean): Uint8Array {
  const masks = bitFields ? 12 : 0;
  // Two pixels, each row padded to 4 bytes.
  const row = 8;
  const bytes = new Uint8Array(40 + masks + row);
  const view = new DataView(bytes.buffer);
  view.setUint32(0, 40, true);
  view.setInt32(4, 2, true);
  view.setInt32(8, 1, true);
  view.setUint16(12, 1, true);
  view.setUint16(14, bitFields ? 32 : 24, true);
  view.setUint32(16, bitFields ? 3 : 0, true);
  if (bitFields) {
    view.setUint32(40, 0x00ff0000, true);
    view.setUint32(44, 0x0000ff00, true);
    view.setUint32(48, 0x000000ff, true);
    bytes.set([0, 0, 255, 0, 255, 0, 0, 0], 52);
  } else {
    bytes.set([0, 0, 255, 255, 0, 0], 40);
  }
  return bytes;
}

test.each([
  ['24-bit', false, [[255, 0, 0], [0, 0, 255]]],
  ['32-bit with bit fields', true, [[255, 0, 0], [0, 0, 255]]],
])('a %s bitmap with its added BMP header decodes in Chromium', async (_name, bitFields, pixels) => {
  const { page } = await harness.openPage('/');
  const bmp = [...withBmpHeader(dib(bitFields))];
  const decoded = await page.evaluate(async (bytes) => {
    const image = await createImageBitmap(new Blob([Uint8Array.from(bytes)], { type: 'image/bmp' }));
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d')!;
    context.drawImage(image, 0, 0);
    const data = context.getImageData(0, 0, image.width, image.height).data;
    return { width: image.width, height: image.height, pixels: [[data[0], data[1], data[2]], [data[4], data[5], data[6]]] };
  }, bmp);
  expect(decoded).toEqual({ width: 2, height: 1, pixels });
});

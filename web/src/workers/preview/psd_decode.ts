import { initializeCanvas, readPsd, type PixelArray } from 'ag-psd';
import { PSD_PIXEL_LIMIT, psdDeclaredPixels } from './psd_header';
import type { Composite } from './preview_workers';

export const PSD_TOO_LARGE = 'the PSD declares too many pixels';

let canvasReady = false;

// Workers have no document; the decoder is given pixel buffers of its own.
function prepareCanvas(): void {
  if (canvasReady) return;
  canvasReady = true;
  initializeCanvas(
    (width, height) => new OffscreenCanvas(width, height) as unknown as HTMLCanvasElement,
    // Plain pixel buffers: nothing here needs the engine's own image data.
    (width, height) => ({ width, height, data: new Uint8ClampedArray(width * height * 4), colorSpace: 'srgb' }) as ImageData,
  );
}

// The composite picture without layer pixels or thumbnail; the header is checked first so a
// huge declared size fails before any decoding.
export function decodePsdComposite(bytes: Uint8Array): Composite | null {
  const pixels = psdDeclaredPixels(bytes);
  if (pixels === null) throw new Error('not a PSD file');
  if (pixels > PSD_PIXEL_LIMIT) throw new Error(PSD_TOO_LARGE);
  prepareCanvas();
  const psd = readPsd(bytes, { skipLayerImageData: true, skipThumbnail: true, useImageData: true });
  const image = psd.imageData;
  if (!image) return null;
  return { width: image.width, height: image.height, pixels: eightBit(image.data) };
}

// 16- and 32-bit documents come back at their own depth; the screen takes 8 bits per channel.
function eightBit(data: PixelArray): Uint8ClampedArray {
  if (data instanceof Uint8ClampedArray) return data;
  if (data instanceof Uint8Array) return new Uint8ClampedArray(data.buffer, data.byteOffset, data.byteLength);
  const scale = data instanceof Uint16Array ? 1 / 257 : 255;
  const out = new Uint8ClampedArray(data.length);
  for (let i = 0; i < data.length; i++) out[i] = data[i]! * scale;
  return out;
}

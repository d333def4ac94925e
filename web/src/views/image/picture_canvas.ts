import type { Encoding } from './image_formats';
import { layoutLabel, type TextLabel } from './text_label';

// Pictures above this many pixels are not edited.
export const EDIT_PIXEL_LIMIT = 64_000_000;

export class PictureTooLarge extends Error {}

function blankCanvas(width: number, height: number): { canvas: HTMLCanvasElement; context: CanvasRenderingContext2D } {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  if (!context) throw new Error('no 2D canvas for a picture of this size');
  return { canvas, context };
}

// The picture at `url` on a canvas of its own size.
export async function decodeToCanvas(url: string, pixelLimit = EDIT_PIXEL_LIMIT): Promise<HTMLCanvasElement> {
  const image = new Image();
  image.src = url;
  await image.decode();
  if (image.naturalWidth * image.naturalHeight > pixelLimit) throw new PictureTooLarge('picture too large');
  const { canvas, context } = blankCanvas(image.naturalWidth, image.naturalHeight);
  context.drawImage(image, 0, 0);
  return canvas;
}

// A quarter turn about the centre: width and height swap.
export function rotated(source: HTMLCanvasElement, direction: 'left' | 'right'): HTMLCanvasElement {
  const { canvas, context } = blankCanvas(source.height, source.width);
  context.translate(canvas.width / 2, canvas.height / 2);
  context.rotate(direction === 'right' ? Math.PI / 2 : -Math.PI / 2);
  context.drawImage(source, -source.width / 2, -source.height / 2);
  return canvas;
}

export function labelled(source: HTMLCanvasElement, label: TextLabel): HTMLCanvasElement {
  const { canvas, context } = blankCanvas(source.width, source.height);
  context.drawImage(source, 0, 0);
  const layout = layoutLabel(label, canvas.width, canvas.height);
  context.font = layout.font;
  context.textBaseline = 'top';
  context.lineJoin = 'round';
  context.lineWidth = layout.strokeWidth;
  context.strokeStyle = layout.strokeColour;
  context.fillStyle = layout.fillColour;
  for (const line of layout.lines) {
    context.strokeText(line.text, line.x, line.y);
    context.fillText(line.text, line.x, line.y);
  }
  return canvas;
}

// A copy whose longer side is at most `maxSide` (the canvas itself when it is small enough).
export function scaledDown(source: HTMLCanvasElement, maxSide: number): HTMLCanvasElement {
  const longer = Math.max(source.width, source.height);
  if (longer <= maxSide) return source;
  const scale = maxSide / longer;
  const { canvas, context } = blankCanvas(Math.max(1, Math.round(source.width * scale)), Math.max(1, Math.round(source.height * scale)));
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = 'high';
  context.drawImage(source, 0, 0, canvas.width, canvas.height);
  return canvas;
}

// JPEG has no transparency: what was transparent becomes white.
function flattened(source: HTMLCanvasElement): HTMLCanvasElement {
  const { canvas, context } = blankCanvas(source.width, source.height);
  context.fillStyle = '#ffffff';
  context.fillRect(0, 0, canvas.width, canvas.height);
  context.drawImage(source, 0, 0);
  return canvas;
}

export async function encodeCanvas(source: HTMLCanvasElement, encoding: Encoding): Promise<Uint8Array> {
  const canvas = encoding.mime === 'image/jpeg' ? flattened(source) : source;
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, encoding.mime, encoding.quality));
  if (!blob) throw new Error('image-encode-failed');
  return new Uint8Array(await blob.arrayBuffer());
}

// The picture at `url` drawn at most `maxSide` pixels on its longer side, without a full-size canvas.
export async function decodeScaled(url: string, maxSide: number): Promise<HTMLCanvasElement> {
  const image = new Image();
  image.src = url;
  await image.decode();
  const scale = Math.min(1, maxSide / Math.max(image.naturalWidth, image.naturalHeight));
  const { canvas, context } = blankCanvas(Math.max(1, Math.round(image.naturalWidth * scale)), Math.max(1, Math.round(image.naturalHeight * scale)));
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = 'high';
  context.drawImage(image, 0, 0, canvas.width, canvas.height);
  return canvas;
}

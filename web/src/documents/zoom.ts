import type { FileKind } from './file_kind';

export const MIN_ZOOM = 0.3;
export const ZOOM_STEP = 0.1;
const IMAGE_STEP_FROM = 3;
const IMAGE_FACTOR = 1.15;

export function maxZoom(kind: FileKind): number {
  switch (kind) {
    case 'html':
      return 1.5;
    case 'cad':
      return 100;
    case 'image':
      return 40;
    default:
      return 3;
  }
}

// One decimal, without the binary fraction's noise (3 × 1.15 is 3.4499… but reads 3.45).
function roundToTenth(value: number): number {
  return Math.round(Number((value * 10).toPrecision(12))) / 10;
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

// One zoom step (delta +0.1 or -0.1). Images above 300 % step by a factor instead.
export function stepZoom(zoom: number, delta: number, kind: FileKind): number {
  const zoomingIn = delta > 0;
  if (kind === 'image' && (zoom > IMAGE_STEP_FROM || (zoom === IMAGE_STEP_FROM && zoomingIn))) {
    const next = zoomingIn ? zoom * IMAGE_FACTOR : zoom / IMAGE_FACTOR;
    if (next < IMAGE_STEP_FROM) return IMAGE_STEP_FROM;
    return Math.min(maxZoom('image'), roundToTenth(next));
  }
  return clamp(roundToTenth(zoom + delta), MIN_ZOOM, maxZoom(kind));
}

// A remembered zoom for a kind that allows less.
export function capZoom(zoom: number, kind: FileKind): number {
  return Math.min(zoom, maxZoom(kind));
}

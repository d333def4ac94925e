import type { Size } from './painted_size';

// Above this many device pixels on either side the picture is drawn only where it is seen.
export const VISIBLE_PART_LIMIT = 8192;

export const needsVisiblePart = (painted: Size, devicePixelRatio: number): boolean =>
  painted.width * devicePixelRatio > VISIBLE_PART_LIMIT || painted.height * devicePixelRatio > VISIBLE_PART_LIMIT;

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface VisiblePart {
  // Where the canvas sits inside the painted picture, in CSS pixels.
  target: Rect;
  // The matching rectangle of the source picture.
  source: Rect;
  // The canvas's size in device pixels.
  canvas: Size;
  smoothing: boolean;
}

export interface ViewportInput {
  painted: Size;
  source: Size;
  // The part of the painted picture inside the viewport, in CSS pixels from its top-left corner.
  viewport: Rect;
  devicePixelRatio: number;
}

// The part of the picture in view, or null when none is.
export function visiblePart({ painted, source, viewport, devicePixelRatio }: ViewportInput): VisiblePart | null {
  const left = Math.max(0, Math.floor(viewport.x));
  const top = Math.max(0, Math.floor(viewport.y));
  const right = Math.min(painted.width, Math.ceil(viewport.x + viewport.width));
  const bottom = Math.min(painted.height, Math.ceil(viewport.y + viewport.height));
  if (right <= left || bottom <= top) return null;
  const scaleX = source.width / painted.width;
  const scaleY = source.height / painted.height;
  const target = { x: left, y: top, width: right - left, height: bottom - top };
  return {
    target,
    source: { x: left * scaleX, y: top * scaleY, width: target.width * scaleX, height: target.height * scaleY },
    canvas: { width: Math.round(target.width * devicePixelRatio), height: Math.round(target.height * devicePixelRatio) },
    // Device pixels per source pixel: from 2 up, each source pixel shows as a sharp block.
    smoothing: (painted.width * devicePixelRatio) / source.width < 2,
  };
}

import type { Rect } from './gh_graph';

export interface ViewTransform {
  x: number;
  y: number;
  scale: number;
}

const MARGIN = 40;
const MAX_FIT_SCALE = 2.5;
export const MIN_SCALE = 0.05;
export const MAX_SCALE = 20;

// The whole graph centred in the canvas with a margin, never enlarged past 2.5.
export function fitTransform([bx, by, bw, bh]: Rect, width: number, height: number): ViewTransform {
  const scale = Math.min(MAX_FIT_SCALE, (width - 2 * MARGIN) / Math.max(1, bw), (height - 2 * MARGIN) / Math.max(1, bh));
  return { scale, x: (width - bw * scale) / 2 - bx * scale, y: (height - bh * scale) / 2 - by * scale };
}

// Zooms about the pointer (in canvas pixels), keeping the point under it in place.
export function zoomAbout(view: ViewTransform, px: number, py: number, deltaY: number): ViewTransform {
  const scale = Math.min(MAX_SCALE, Math.max(MIN_SCALE, view.scale * Math.exp(-deltaY * 0.0015)));
  const factor = scale / view.scale;
  return { scale, x: px - (px - view.x) * factor, y: py - (py - view.y) * factor };
}

export function wirePath([x1, y1]: [number, number], [x2, y2]: [number, number]): string {
  const c = Math.max(24, Math.abs(x2 - x1) / 2);
  return `M${x1},${y1} C${x1 + c},${y1} ${x2 - c},${y2} ${x2},${y2}`;
}

// Turns wheel movement into zoom steps: small movements add up, a pause or a turn starts over.

export const WHEEL_STEP = 40;
const PAUSE_MS = 150;
const MIN_WHEEL_ZOOM = 0.3;

export interface WheelSum {
  sum: number;
  lastAt: number;
}

export interface WheelInput {
  // Vertical movement in pixels (positive: towards the user, zooming out).
  deltaPixels: number;
  at: number;
  zoom: number;
  maxZoom: number;
}

export interface WheelOutcome {
  next: WheelSum;
  // +1 zooms in, -1 out, 0 nothing.
  step: -1 | 0 | 1;
}

export const initialWheelSum = (): WheelSum => ({ sum: 0, lastAt: Number.NEGATIVE_INFINITY });

export function addWheel(previous: WheelSum, { deltaPixels, at, zoom, maxZoom }: WheelInput): WheelOutcome {
  const sign = Math.sign(deltaPixels);
  const turned = previous.sum !== 0 && Math.sign(previous.sum) !== sign;
  const base = at - previous.lastAt > PAUSE_MS || turned ? 0 : previous.sum;
  const sum = base + sign * Math.min(Math.abs(deltaPixels), WHEEL_STEP);
  if (Math.abs(sum) < WHEEL_STEP) return { next: { sum, lastAt: at }, step: 0 };
  const zoomingIn = sum < 0;
  if ((zoomingIn && zoom >= maxZoom) || (!zoomingIn && zoom <= MIN_WHEEL_ZOOM)) return { next: { sum: 0, lastAt: at }, step: 0 };
  return { next: { sum: 0, lastAt: at }, step: zoomingIn ? 1 : -1 };
}

// Wheel movement in pixels: lines are 16 pixels, pages the container's height.
export function wheelPixels(delta: number, deltaMode: number, containerHeight: number): number {
  if (deltaMode === 1) return delta * 16;
  if (deltaMode === 2) return delta * containerHeight;
  return delta;
}

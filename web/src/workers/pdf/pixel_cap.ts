import { DebugLog } from '../../debug/debug_log';

// No canvas of the PDF code exceeds this many pixels: past it the web view refuses to draw
// (a 200-inch square page at scale 2 would need 829 megapixels).
export const CANVAS_PIXEL_CAP = 67_108_864;

// The largest scale up to `scale` whose canvas (sides rounded up) stays within the cap.
export function scaleWithinCap(width: number, height: number, scale: number, cap = CANVAS_PIXEL_CAP): number {
  if (!(width > 0 && height > 0 && scale > 0)) return scale;
  const fits = (s: number) => Math.ceil(width * s) * Math.ceil(height * s) <= cap;
  if (fits(scale)) return scale;
  let capped = Math.sqrt(cap / (width * height));
  while (!fits(capped)) capped *= 0.999;
  return capped;
}

// The scale a page is drawn at, logged when the cap lowered it.
export function cappedPageScale(width: number, height: number, scale: number, what: string): number {
  const capped = scaleWithinCap(width, height, scale);
  if (capped < scale) DebugLog(`pdf canvas capped: ${what} ${Math.round(width)}×${Math.round(height)} pt at scale ${capped.toFixed(3)} instead of ${scale}`);
  return capped;
}

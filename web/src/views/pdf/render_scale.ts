// How sharply a page is drawn: enough for the screen, within a pixel budget shared by the
// document's pages and the canvas cap, on quarter steps so that small zooms redraw nothing.
import { scaleWithinCap } from '../../workers/pdf/pixel_cap';

const PAGE_BUDGET = 2 ** 24;
const DOCUMENT_BUDGET = 2 ** 27;
// Pages are drawn near the viewport only: the budget is that of a few pages.
export const BUDGET_PAGES = 8;
const REDRAW_DIFFERENCE = 0.15;

export function renderScale(pageWidth: number, pageHeight: number, cssWidth: number, devicePixelRatio: number, numPages = BUDGET_PAGES): number {
  if (!(pageWidth > 0 && pageHeight > 0)) return 2;
  const dpr = devicePixelRatio > 0 && Number.isFinite(devicePixelRatio) ? devicePixelRatio : 1;
  const wanted = (cssWidth * dpr) / pageWidth;
  const budget = Math.min(PAGE_BUDGET, DOCUMENT_BUDGET / Math.max(1, numPages));
  const cap = Math.sqrt(budget / (pageWidth * pageHeight));
  const scale = Math.max(2, Math.ceil(Math.min(wanted, cap) * 4) / 4);
  // A huge page goes below 2 rather than past what a canvas can hold.
  return Math.min(scale, scaleWithinCap(pageWidth, pageHeight, scale));
}

export function needsRedraw(current: number, wanted: number): boolean {
  return !(current > 0) || Math.abs(wanted - current) > REDRAW_DIFFERENCE * current;
}

// Every page's CSS width: the container less its margins, zoomed.
export function pageCssWidth(containerWidth: number, zoom: number): number {
  return Math.round(Math.max(160, containerWidth - 48) * zoom);
}

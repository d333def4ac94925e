// A long rendered element as A4 pages: measured into blocks, broken into page slices,
// each slice captured by html2canvas and placed as a JPEG.
import { pageBreaks, type BreakBlock } from './a4_breaks';
import { captureClone, builtPageScale, loadBuilders, PdfPages } from './built_pdf_pages';

export const A4_WIDTH_PT = 595.28;
export const A4_HEIGHT_PT = 841.89;
// Kept free at the top and the bottom of every page.
const BAND_PT = 28;

const SAFE_INSIDE = 'li, tr, blockquote > p, td > p, th > p';

function visible(element: Element): boolean {
  return element.getClientRects().length > 0 && styleOf(element).display !== 'none';
}

function lineHeight(element: Element): number {
  const style = styleOf(element);
  const height = parseFloat(style.lineHeight);
  return Number.isFinite(height) ? height : parseFloat(style.fontSize) * 1.2;
}

// The element's own window computes its style (documents in frames included).
export const styleOf = (element: Element) => (element.ownerDocument.defaultView ?? window).getComputedStyle(element);

// The blocks of `content`, in px from the top of `root`.
export function measureBlocks(root: HTMLElement, content: HTMLElement, pageHeight: number): BreakBlock[] {
  const origin = root.getBoundingClientRect().top;
  const offset = (rect: DOMRect) => ({ top: rect.top - origin, bottom: rect.bottom - origin });
  return [...content.children].filter(visible).map((child) => {
    const box = offset(child.getBoundingClientRect());
    const safeBreaks: number[] = [];
    for (const inner of child.querySelectorAll(SAFE_INSIDE)) {
      const edge = offset(inner.getBoundingClientRect());
      safeBreaks.push(edge.top, edge.bottom);
    }
    if ((child.tagName === 'P' || child.tagName === 'PRE') && box.bottom - box.top > pageHeight) {
      const step = lineHeight(child);
      const first = box.top + (parseFloat(styleOf(child).paddingTop) || 0);
      if (step > 4) for (let at = first; at <= box.bottom; at += step) safeBreaks.push(at);
    }
    return { ...box, safeBreaks, keepWithNext: /^H[1-6]$/.test(child.tagName) };
  });
}

export async function buildA4Pdf(root: HTMLElement, content: HTMLElement, background: string, width = 900): Promise<Uint8Array> {
  const { html2canvas, JsPdfClass } = await loadBuilders();
  const s = A4_WIDTH_PT / width;
  const pageHeight = (A4_HEIGHT_PT - 2 * BAND_PT) / s;
  const total = Math.max(2, root.scrollHeight, Math.ceil(root.getBoundingClientRect().height));
  const breaks = pageBreaks(measureBlocks(root, content, pageHeight), pageHeight, total);
  const pages = new PdfPages(new JsPdfClass({ unit: 'pt', format: 'a4', orientation: 'portrait', compress: true }), background);
  for (let i = 1; i < breaks.length; i++) {
    const top = breaks[i - 1]!;
    const height = Math.min(breaks[i]! - top, pageHeight);
    if (height <= 0.5) continue;
    const canvas = await html2canvas(root, {
      scale: builtPageScale(width, height),
      backgroundColor: background,
      useCORS: true,
      logging: false,
      width,
      height: Math.ceil(height),
      x: 0,
      y: Math.floor(top),
      scrollX: 0,
      scrollY: 0,
      onclone: captureClone,
    });
    if (!canvas.width || !canvas.height) continue;
    pages.placeCanvas(canvas, 0, BAND_PT, A4_WIDTH_PT, Math.min(height * s, A4_HEIGHT_PT - 2 * BAND_PT));
  }
  return pages.bytes();
}

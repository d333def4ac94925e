// Paints found ranges: as a CSS custom highlight where the web view has them, else as fixed rectangles.

export const USER_HIGHLIGHT = 'tiru-user-highlight';
export const ANNOTATION_HIGHLIGHT = 'tiru-annot';
export const MAX_RECTANGLES = 600;
const FRAME_STYLE = '::highlight(tiru-user-highlight){background-color:rgba(255,221,51,.55);color:inherit}';

interface HighlightRegistry {
  set(name: string, highlight: unknown): void;
  delete(name: string): void;
}

type HighlightWindow = Window & { CSS?: { highlights?: HighlightRegistry }; Highlight?: new (...ranges: Range[]) => unknown };

function registry(doc: Document): { highlights: HighlightRegistry; Highlight: new (...ranges: Range[]) => unknown } | null {
  const view = doc.defaultView as HighlightWindow | null;
  const highlights = view?.CSS?.highlights;
  return highlights && view?.Highlight ? { highlights, Highlight: view.Highlight } : null;
}

export const supportsCustomHighlights = (doc: Document) => registry(doc) !== null;

// False when the document's window lacks custom highlights and rectangles are needed instead.
export function paintCustomHighlight(doc: Document, name: string, ranges: readonly Range[]): boolean {
  const found = registry(doc);
  if (!found) return false;
  if (ranges.length === 0) found.highlights.delete(name);
  else found.highlights.set(name, new found.Highlight(...ranges));
  if (doc !== document && name === USER_HIGHLIGHT && !doc.querySelector('style[data-tiru-user-highlight]')) {
    const style = doc.createElement('style');
    style.setAttribute('data-tiru-user-highlight', '');
    style.textContent = FRAME_STYLE;
    doc.head?.append(style);
  }
  return true;
}

export interface MarkRect {
  left: number;
  top: number;
  width: number;
  height: number;
}

// The ranges' boxes in the main window's coordinates (a frame's shifted by its position), skipping those
// under 1 px or outside the window; at most 600.
export function rangeRectangles(ranges: readonly Range[], shift: { x: number; y: number }, viewport: { width: number; height: number }, room = MAX_RECTANGLES): MarkRect[] {
  const rects: MarkRect[] = [];
  for (const range of ranges) {
    for (const box of range.getClientRects()) {
      if (rects.length >= room) return rects;
      if (box.width < 1 || box.height < 1) continue;
      const left = box.left + shift.x;
      const top = box.top + shift.y;
      if (left + box.width < 0 || top + box.height < 0 || left > viewport.width || top > viewport.height) continue;
      rects.push({ left, top, width: box.width, height: box.height });
    }
  }
  return rects;
}

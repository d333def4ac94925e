// What a chat message carries about the main window's document: the selection, its computed style and the
// current page of a paged view.

export interface SelectionStyles {
  color: string;
  background: string;
  fontSize: string;
  fontWeight: string;
  lineHeight: string;
  textAlign: string;
  fontFamily: string;
  colorHex?: string;
  backgroundHex?: string;
  contrast?: string;
  contrastVerdict?: string;
  letterSpacing?: string;
}

export interface PageContext {
  selection: string | null;
  page: number | null;
  styles: SelectionStyles | null;
}

export const EMPTY_PAGE_CONTEXT: PageContext = { selection: null, page: null, styles: null };

export const SELECTION_LIMIT = 2000;

// Trimmed, and cut to 2,000 characters with a mark when longer.
export function selectionText(raw: string): string {
  const text = raw.trim();
  return text.length > SELECTION_LIMIT ? `${text.slice(0, SELECTION_LIMIT)}…（已截断）` : text;
}

type Rgba = [number, number, number, number];

export function parseRgb(value: string): Rgba | null {
  const match = /^rgba?\(\s*([\d.]+)[\s,]+([\d.]+)[\s,]+([\d.]+)(?:[\s,/]+([\d.]+%?))?\s*\)$/.exec(value.trim());
  if (!match) return null;
  const alphaText = match[4];
  const alpha = alphaText === undefined ? 1 : alphaText.endsWith('%') ? parseFloat(alphaText) / 100 : parseFloat(alphaText);
  return [Number(match[1]), Number(match[2]), Number(match[3]), alpha];
}

export function toHex([r, g, b]: Rgba): string {
  return `#${[r, g, b].map((c) => Math.round(c).toString(16).padStart(2, '0')).join('')}`;
}

function luminance([r, g, b]: Rgba): number {
  const channel = (c: number) => {
    const v = c / 255;
    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

export function contrastRatio(a: Rgba, b: Rgba): number {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x) as [number, number];
  return (light + 0.05) / (dark + 0.05);
}

export function contrastVerdict(ratio: number): string {
  return ratio >= 4.5 ? '达标(AA)' : ratio >= 3 ? '仅大字达标' : '不达标';
}

export interface ComputedStyleLike {
  color: string;
  backgroundColor: string;
  fontSize: string;
  fontWeight: string;
  lineHeight: string;
  textAlign: string;
  fontFamily: string;
  letterSpacing: string;
}

const isTransparent = (background: string) => {
  if (background === 'transparent' || background === '') return true;
  const rgba = parseRgb(background);
  return rgba !== null && rgba[3] === 0;
};

// `backgrounds` are the computed backgrounds from the element outwards.
export function selectionStylesFrom(style: ComputedStyleLike, backgrounds: readonly string[]): SelectionStyles {
  const background = backgrounds.find((value) => !isTransparent(value)) ?? 'rgb(255, 255, 255)';
  const styles: SelectionStyles = {
    color: style.color,
    background,
    fontSize: style.fontSize,
    fontWeight: style.fontWeight,
    lineHeight: style.lineHeight,
    textAlign: style.textAlign,
    fontFamily: (style.fontFamily.split(',')[0] ?? '').trim().replace(/^["']|["']$/g, ''),
  };
  const fg = parseRgb(style.color);
  const bg = parseRgb(background);
  if (fg) styles.colorHex = toHex(fg);
  if (bg) styles.backgroundHex = toHex(bg);
  if (fg && bg) {
    const ratio = contrastRatio(fg, bg);
    styles.contrast = ratio.toFixed(2);
    styles.contrastVerdict = contrastVerdict(ratio);
  }
  if (style.letterSpacing && style.letterSpacing !== 'normal') styles.letterSpacing = style.letterSpacing;
  return styles;
}

// The styles where the current selection starts, in a live document.
export function currentSelection(doc: Document = document): { text: string; styles: SelectionStyles | null } | null {
  const selection = doc.getSelection();
  const raw = selection?.toString() ?? '';
  if (!selection || raw.trim() === '' || selection.rangeCount === 0) return null;
  let node: Node | null = selection.getRangeAt(0).startContainer;
  if (node && node.nodeType !== Node.ELEMENT_NODE) node = node.parentElement;
  const element = node as Element | null;
  if (!element) return { text: selectionText(raw), styles: null };
  const view = doc.defaultView!;
  const backgrounds: string[] = [];
  for (let at: Element | null = element; at; at = at.parentElement) backgrounds.push(view.getComputedStyle(at).backgroundColor);
  return { text: selectionText(raw), styles: selectionStylesFrom(view.getComputedStyle(element), backgrounds) };
}

// Presentation slides, Word pages, then PDF and other pages.
export const PAGE_GROUPS = ['.pptx-preview-wrapper > *', '.docx-wrapper section.docx', '.pdf-page, .page'];

// The 1-based page nearest the window's middle in the first selector group that shows any page.
export function currentPage(doc: Document = document): number | null {
  const middle = (doc.defaultView?.innerHeight ?? 0) / 2;
  for (const selector of PAGE_GROUPS) {
    const elements = [...doc.querySelectorAll(selector)];
    let best: { index: number; distance: number } | null = null;
    elements.forEach((element, index) => {
      const rect = element.getBoundingClientRect();
      if (rect.height === 0) return;
      const distance = Math.abs(rect.top + rect.height / 2 - middle);
      if (!best || distance < best.distance) best = { index, distance };
    });
    if (best) return (best as { index: number }).index + 1;
  }
  return null;
}

export function capturePageContext(doc: Document = document): PageContext {
  const selection = currentSelection(doc);
  return { selection: selection?.text ?? null, styles: selection?.styles ?? null, page: currentPage(doc) };
}

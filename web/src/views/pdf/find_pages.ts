// Finding a query in the text layers of a PDF's page boxes, a slice of pages at a time so that
// a long document never holds the page up, and drawing the matches over their pages.
import { findOccurrences, MAX_FIND_MATCHES } from './find_text';

const SLICE_MS = 12;
const EDGE_PX = 40;

// A rectangle in percent of its page box.
export interface FindBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface FindMatch {
  page: HTMLElement;
  boxes: FindBox[];
  marks: HTMLElement[];
}

export interface FindProgress {
  matches: FindMatch[];
  done: boolean;
}

export const textLayerCount = (column: HTMLElement) => column.querySelectorAll('.textLayer').length;
export const hasTextSpans = (column: HTMLElement) => column.querySelector('.textLayer span') !== null;

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

function layerTextNodes(layer: Element): Text[] {
  const nodes: Text[] = [];
  const walker = layer.ownerDocument.createTreeWalker(layer, NodeFilter.SHOW_TEXT, {
    acceptNode: (node) => (node.parentElement?.closest('.endOfContent') ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT),
  });
  for (let node = walker.nextNode(); node; node = walker.nextNode()) nodes.push(node as Text);
  return nodes;
}

// The text node and offset that hold a position of the joined text.
function locate(nodes: Text[], starts: number[], position: number, atEnd: boolean): [Text, number] {
  let index = 0;
  const after = (next: number) => (atEnd ? next < position : next <= position);
  while (index + 1 < nodes.length && after(starts[index + 1]!)) index++;
  return [nodes[index]!, position - starts[index]!];
}

function pageMatches(page: HTMLElement, query: string, limit: number): FindMatch[] {
  const layer = page.querySelector('.textLayer');
  if (!layer) return [];
  const nodes = layerTextNodes(layer);
  const starts: number[] = [];
  let text = '';
  for (const node of nodes) {
    starts.push(text.length);
    text += node.data;
  }
  const found = findOccurrences(text, query, limit);
  if (!found.length) return [];
  const frame = page.getBoundingClientRect();
  if (frame.width <= 0 || frame.height <= 0) return [];
  const range = page.ownerDocument.createRange();
  return found.map(([start, end]) => {
    range.setStart(...locate(nodes, starts, start, false));
    range.setEnd(...locate(nodes, starts, end, true));
    const boxes = [...range.getClientRects()]
      .filter((rect) => rect.width > 0 && rect.height > 0)
      .map((rect) => ({
        left: ((rect.left - frame.left) / frame.width) * 100,
        top: ((rect.top - frame.top) / frame.height) * 100,
        width: (rect.width / frame.width) * 100,
        height: (rect.height / frame.height) * 100,
      }));
    return { page, boxes, marks: [] };
  });
}

// Searches every page box in order, reporting after each slice; stops when aborted.
export async function searchPages(column: HTMLElement, query: string, signal: AbortSignal, report: (progress: FindProgress) => void): Promise<void> {
  const pages = [...column.querySelectorAll<HTMLElement>('.pdf-page')];
  const matches: FindMatch[] = [];
  let sliceStart = performance.now();
  for (const page of pages) {
    if (signal.aborted) return;
    matches.push(...pageMatches(page, query, MAX_FIND_MATCHES - matches.length));
    if (matches.length >= MAX_FIND_MATCHES) break;
    if (performance.now() - sliceStart > SLICE_MS) {
      report({ matches: matches.slice(), done: false });
      await nextTask();
      sliceStart = performance.now();
    }
  }
  if (!signal.aborted) report({ matches, done: true });
}

function findLayer(page: HTMLElement): HTMLElement {
  const existing = page.querySelector<HTMLElement>(':scope > .pdf-find-layer');
  if (existing) return existing;
  const layer = page.ownerDocument.createElement('div');
  layer.className = 'pdf-find-layer';
  page.append(layer);
  return layer;
}

// Draws the boxes of matches that have none drawn yet.
export function drawMatches(matches: FindMatch[]): void {
  for (const match of matches) {
    if (match.marks.length || !match.page.isConnected) continue;
    const layer = findLayer(match.page);
    match.marks = match.boxes.map((box) => {
      const mark = layer.ownerDocument.createElement('div');
      mark.className = 'pdf-find-box';
      mark.style.cssText = `left:${box.left}%;top:${box.top}%;width:${box.width}%;height:${box.height}%`;
      layer.append(mark);
      return mark;
    });
  }
}

export function clearMatches(column: HTMLElement): void {
  column.querySelectorAll('.pdf-find-layer').forEach((layer) => layer.remove());
}

export function markCurrent(match: FindMatch | undefined, current: boolean): void {
  for (const mark of match?.marks ?? []) {
    if (current) mark.dataset.current = '1';
    else delete mark.dataset.current;
  }
}

// Centres the match when it is near an edge of the scroller or outside it.
export function revealMatch(scroller: HTMLElement, match: FindMatch): void {
  const rects = match.marks.map((mark) => mark.getBoundingClientRect());
  if (!rects.length) return;
  const top = Math.min(...rects.map((rect) => rect.top));
  const bottom = Math.max(...rects.map((rect) => rect.bottom));
  const left = Math.min(...rects.map((rect) => rect.left));
  const right = Math.max(...rects.map((rect) => rect.right));
  const view = scroller.getBoundingClientRect();
  if (top < view.top + EDGE_PX || bottom > view.bottom - EDGE_PX) scroller.scrollTop += (top + bottom) / 2 - (view.top + view.bottom) / 2;
  if (left < view.left || right > view.right) scroller.scrollLeft += (left + right) / 2 - (view.left + view.right) / 2;
}

// Lines, the body size and blocks from pdf.js text items: pure functions of the items.

export interface TextItemLike {
  str?: unknown;
  transform?: unknown;
  width?: unknown;
}

export interface TextLine {
  text: string;
  // The largest font height among its items.
  size: number;
  y: number;
  x: number;
}

export type TextBlock =
  | { kind: 'heading'; level: 1 | 2 | 3; text: string }
  | { kind: 'list'; items: string[] }
  | { kind: 'paragraph'; text: string };

interface PlacedItem {
  str: string;
  x: number;
  y: number;
  width: number;
  size: number;
}

const LINE_TOLERANCE = 2;
const CJK = /[\u3000-\u303f\u3040-\u30ff\u4e00-\u9fff\uff00-\uffef]/;

function placed(raw: unknown): PlacedItem | null {
  const item = (raw ?? {}) as TextItemLike;
  const { str, transform } = item;
  if (typeof str !== 'string' || !Array.isArray(transform) || transform.length < 6) return null;
  const numbers = transform.slice(0, 6).map(Number);
  if (numbers.some((n) => !Number.isFinite(n))) return null;
  const [a, , , d, x, y] = numbers as [number, number, number, number, number, number];
  const width = Number(item.width);
  return { str, x, y, width: Number.isFinite(width) ? width : 0, size: Math.abs(d) || Math.abs(a) };
}

function joinItems(items: PlacedItem[]): string {
  let text = '';
  let previous: PlacedItem | null = null;
  for (const item of items) {
    if (previous && item.x - (previous.x + previous.width) > 0.25 * item.size) {
      const bothCjk = CJK.test(text.slice(-1)) && CJK.test(item.str.charAt(0));
      if (!bothCjk && !/\s$/.test(text) && !/^\s/.test(item.str)) text += ' ';
    }
    text += item.str;
    previous = item;
  }
  return text.replace(/\s+/g, ' ').trim();
}

// Items without a string and a transform (marked-content markers) are left out.
export function linesFromItems(items: readonly unknown[]): TextLine[] {
  const groups: { y: number; items: PlacedItem[] }[] = [];
  for (const raw of items) {
    const item = placed(raw);
    if (!item) continue;
    const group = groups.find((line) => Math.abs(line.y - item.y) <= LINE_TOLERANCE);
    if (group) group.items.push(item);
    else groups.push({ y: item.y, items: [item] });
  }
  groups.sort((a, b) => b.y - a.y);
  const lines: TextLine[] = [];
  for (const group of groups) {
    const sorted = [...group.items].sort((a, b) => a.x - b.x);
    const text = joinItems(sorted);
    if (text === '') continue;
    lines.push({ text, size: Math.max(...sorted.map((item) => item.size)), y: group.y, x: sorted[0]!.x });
  }
  return lines;
}

// The size most of the text is set in (to 0.5), weighted by text length; the first seen wins ties.
export function baseSize(lines: readonly TextLine[]): number {
  const weights = new Map<number, number>();
  for (const line of lines) {
    const size = Math.round(line.size * 2) / 2;
    weights.set(size, (weights.get(size) ?? 0) + line.text.length);
  }
  let best = 0;
  let bestWeight = -1;
  for (const [size, weight] of weights) {
    if (weight > bestWeight) {
      best = size;
      bestWeight = weight;
    }
  }
  return best;
}

const LIST_MARKER = /^\s*(?:[•·▪◦‣∙]|[-*](?=\s)|[0-9０-９]{1,2}[.)、])(.*)$/u;
// A space joins two lines of one paragraph only between Latin words, numbers and their punctuation.
const SPACED_END = /[A-Za-z0-9,;:).!?]$/;
const SPACED_START = /^[A-Za-z0-9(]/;

function typicalGap(lines: readonly TextLine[]): number {
  const gaps = lines
    .slice(1)
    .map((line, i) => lines[i]!.y - line.y)
    .filter((gap) => gap > 0)
    .sort((a, b) => a - b);
  return gaps.length ? gaps[Math.floor((gaps.length - 1) / 2)]! : 0;
}

export function blocksFromLines(lines: readonly TextLine[], base: number): TextBlock[] {
  const blocks: TextBlock[] = [];
  const gap = typicalGap(lines);
  let paragraph: { kind: 'paragraph'; text: string } | null = null;
  let list: { kind: 'list'; items: string[] } | null = null;
  lines.forEach((line, index) => {
    const ratio = base > 0 ? line.size / base : 1;
    if (ratio >= 1.15 && [...line.text].length <= 60) {
      paragraph = list = null;
      blocks.push({ kind: 'heading', level: ratio >= 1.7 ? 1 : ratio >= 1.4 ? 2 : 3, text: line.text });
      return;
    }
    const marker = LIST_MARKER.exec(line.text);
    if (marker) {
      paragraph = null;
      if (!list) blocks.push((list = { kind: 'list', items: [] }));
      list.items.push(marker[1]!.trim());
      return;
    }
    list = null;
    const previous = lines[index - 1];
    if (paragraph && previous && previous.y - line.y > 1.6 * gap) paragraph = null;
    if (!paragraph) {
      blocks.push((paragraph = { kind: 'paragraph', text: line.text }));
      return;
    }
    const spaced = SPACED_END.test(paragraph.text) && SPACED_START.test(line.text);
    paragraph.text += (spaced ? ' ' : '') + line.text;
  });
  return blocks;
}

export type TextFormat = 'markdown' | 'text';

function blockText(block: TextBlock, format: TextFormat): string {
  if (block.kind === 'heading') return format === 'markdown' ? `${'#'.repeat(block.level)} ${block.text}` : block.text;
  if (block.kind === 'list') return block.items.map((item) => (format === 'markdown' ? '- ' : '· ') + item).join('\n');
  return block.text;
}

// Pages in order, each its blocks; empty pages are skipped.
export function pagesText(pages: readonly TextBlock[][], format: TextFormat): string {
  const text = pages
    .filter((blocks) => blocks.length > 0)
    .map((blocks) => blocks.map((block) => blockText(block, format)).join('\n\n'))
    .join('\n\n');
  return text.trim() + '\n';
}

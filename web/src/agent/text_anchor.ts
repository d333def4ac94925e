// Marks in rendered text are found again by their quote and its surroundings, never by position, so that
// they survive re-rendering. Whitespace does not count anywhere.

export const CONTEXT_CHARS = 30;

const SKIPPED = '.tiru-agent-panel, [data-tiru-annot-ui], input, textarea, script, style, noscript';
const WHITESPACE = /\s/;

export interface TextIndex {
  text: string;
  nodes: Text[];
  offsets: number[];
}

export interface AnchorContext {
  prefix: string;
  suffix: string;
}

export interface AnchorRecord extends AnchorContext {
  quote: string;
}

export const withoutWhitespace = (text: string) => text.replace(/\s+/g, '');

export function textIndex(root: Node): TextIndex {
  const doc = root.ownerDocument ?? (root as Document);
  const walker = doc.createTreeWalker(root, 4 /* NodeFilter.SHOW_TEXT */);
  const index: TextIndex = { text: '', nodes: [], offsets: [] };
  const chars: string[] = [];
  for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null) {
    if (node.parentElement?.closest(SKIPPED)) continue;
    const data = node.data;
    for (let offset = 0; offset < data.length; offset++) {
      const char = data[offset]!;
      if (WHITESPACE.test(char)) continue;
      chars.push(char);
      index.nodes.push(node);
      index.offsets.push(offset);
    }
  }
  index.text = chars.join('');
  return index;
}

// The first indexed character at or after the range's start, or -1.
export function startCharacter(range: Range, index: TextIndex): number {
  let low = 0;
  let high = index.nodes.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (range.comparePoint(index.nodes[middle]!, index.offsets[middle]!) < 0) low = middle + 1;
    else high = middle;
  }
  return low < index.nodes.length ? low : -1;
}

export function rangeContext(range: Range, index: TextIndex): AnchorContext {
  const start = startCharacter(range, index);
  if (start < 0) return { prefix: '', suffix: '' };
  const length = withoutWhitespace(range.toString()).length;
  return {
    prefix: index.text.slice(Math.max(0, start - CONTEXT_CHARS), start),
    suffix: index.text.slice(start + length, start + length + CONTEXT_CHARS),
  };
}

function contextScore(text: string, at: number, length: number, { prefix, suffix }: AnchorContext): number {
  let score = 0;
  for (let k = 1; k <= prefix.length && at - k >= 0 && prefix[prefix.length - k] === text[at - k]; k++) score++;
  for (let k = 0; k < suffix.length && suffix[k] === text[at + length + k]; k++) score++;
  return score;
}

// The occurrence of the quote whose surroundings match best (the first of equals), when it scores at least
// `minimum`; a range from its first to its last character.
export function findAnchor(record: AnchorRecord, index: TextIndex, minimum: number): Range | null {
  const quote = withoutWhitespace(record.quote);
  if (quote === '') return null;
  let best = -1;
  let bestScore = -1;
  for (let at = index.text.indexOf(quote); at >= 0; at = index.text.indexOf(quote, at + 1)) {
    const score = contextScore(index.text, at, quote.length, record);
    if (score > bestScore) {
      best = at;
      bestScore = score;
    }
  }
  if (best < 0 || bestScore < minimum) return null;
  const last = best + quote.length - 1;
  const range = index.nodes[best]!.ownerDocument.createRange();
  range.setStart(index.nodes[best]!, index.offsets[best]!);
  range.setEnd(index.nodes[last]!, index.offsets[last]! + 1);
  return range;
}

// Highlights need as much matching context as they carry, up to 6 characters.
export const highlightMinimum = (record: AnchorContext) => Math.min(6, withoutWhitespace(record.prefix + record.suffix).length);

export function rangesIntersect(a: Range, b: Range): boolean {
  return a.compareBoundaryPoints(Range.START_TO_END, b) > 0 && b.compareBoundaryPoints(Range.START_TO_END, a) > 0;
}

// Markdown of the whole document from the Markdown of each top-level block, cached by the
// block node's identity: ProseMirror keeps unchanged blocks between transactions, so a key
// press serialises one block instead of the document.
import type { Node } from '@milkdown/kit/prose/model';

export type Serialise = (document: Node) => string;

export interface SerialiserCounts {
  hits: number;
  misses: number;
  fallbacks: number;
}

const LISTS = new Set(['bullet_list', 'ordered_list']);

// Two lists of one type side by side would be merged by the writer: only the whole
// document says how they are written.
function needsWholeDocument(document: Node): boolean {
  if (document.childCount < 2) return true;
  for (let index = 1; index < document.childCount; index += 1) {
    const type = document.child(index).type.name;
    if (LISTS.has(type) && document.child(index - 1).type.name === type) return true;
  }
  return false;
}

const isEmptyTextblock = (block: Node) => block.isTextblock && block.content.size === 0;

export class BlockSerialiser {
  private cache = new WeakMap<Node, string>();
  readonly counts: SerialiserCounts = { hits: 0, misses: 0, fallbacks: 0 };

  constructor(private readonly serialise: Serialise) {}

  serializeDocument(document: Node): string {
    if (needsWholeDocument(document)) {
      this.counts.fallbacks += 1;
      return this.serialise(document);
    }
    const texts: string[] = [];
    document.forEach((block) => texts.push(this.block(document, block)));
    const last = texts.pop()!;
    const joined = texts.map((text) => text.replace(/\n+$/, '')).join('\n\n');
    return last.replace(/\n/g, '') === '' ? `${joined}\n\n` : `${joined}\n\n${last}`;
  }

  // Serialises uncached blocks until `budget` milliseconds are spent; answers how many remain.
  warm(document: Node, budget: number): number {
    const deadline = performance.now() + budget;
    let left = 0;
    document.forEach((block) => {
      if (isEmptyTextblock(block) || this.cache.has(block)) return;
      if (performance.now() < deadline) this.block(document, block);
      else left += 1;
    });
    return left;
  }

  private block(document: Node, block: Node): string {
    const cached = this.cache.get(block);
    if (cached !== undefined) {
      this.counts.hits += 1;
      return cached;
    }
    this.counts.misses += 1;
    const text = this.serialise(document.type.create(document.attrs, block));
    if (!isEmptyTextblock(block)) this.cache.set(block, text);
    return text;
  }
}

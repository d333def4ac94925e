// Annotations for the chat: marks on the open file that go with the next message. Kept in memory only,
// in document order, and found again in the rendered text like highlights.
import { selectionText } from './page_context';
import { findAnchor, rangeContext, startCharacter, textIndex, withoutWhitespace, type TextIndex } from './text_anchor';

export interface AgentAnnotation {
  id: string;
  quote: string;
  prefix: string;
  suffix: string;
  note: string;
  page: number | null;
  at: string;
}

export interface AnnotationBadge {
  id: string;
  n: number;
  x: number;
  y: number;
  note: string;
}

interface Placed {
  entry: AgentAnnotation;
  // Where the quote started when it was made; entries from the other window count as 0.
  position: number;
}

let counter = 0;
export const newAnnotationId = (now = Date.now()) => `a${now.toString(36)}${(counter++).toString(36)}`;

export class AgentAnnotationStore {
  private readonly files = new Map<string, Placed[]>();
  private readonly found = new Map<string, Range>();
  private readonly listeners = new Set<() => void>();
  private current: string | null = null;

  constructor(private readonly now: () => Date = () => new Date()) {}

  list(path: string): AgentAnnotation[] {
    return (this.files.get(path) ?? []).map((placed) => placed.entry);
  }

  get currentFile(): string | null {
    return this.current;
  }

  setCurrentFile(path: string | null): void {
    if (path === this.current) return;
    this.current = path;
    this.notify();
  }

  isDuplicate(path: string, range: Range, index: TextIndex = textIndex(range.startContainer.ownerDocument!.body)): boolean {
    const quote = withoutWhitespace(selectionText(range.toString()));
    const { prefix } = rangeContext(range, index);
    return this.list(path).some((entry) => withoutWhitespace(entry.quote) === quote && entry.prefix === prefix);
  }

  // Null for a blank range.
  add(path: string, range: Range, note: string, page: number | null, index: TextIndex = textIndex(range.startContainer.ownerDocument!.body)): AgentAnnotation | null {
    const quote = selectionText(range.toString());
    if (quote === '') return null;
    const now = this.now();
    const entry: AgentAnnotation = { id: newAnnotationId(now.getTime()), quote, ...rangeContext(range, index), note: note.trim(), page, at: now.toISOString() };
    const position = Math.max(0, startCharacter(range, index));
    const list = [...(this.files.get(path) ?? []), { entry, position }].sort((a, b) => a.position - b.position);
    this.files.set(path, list);
    this.notify();
    return entry;
  }

  remove(path: string, id: string): void {
    const list = this.files.get(path) ?? [];
    if (!list.some((placed) => placed.entry.id === id)) return;
    this.files.set(path, list.filter((placed) => placed.entry.id !== id));
    this.found.delete(id);
    this.notify();
  }

  clear(path: string): void {
    if (!this.files.has(path)) return;
    this.files.delete(path);
    this.notify();
  }

  // From the other window: its order stands.
  replace(path: string, list: readonly AgentAnnotation[]): void {
    this.files.set(path, list.map((entry) => ({ entry, position: 0 })));
    this.notify();
  }

  // The annotations found in the rendered text, with their ranges; a found range is reused while it still
  // covers the quote.
  ranges(path: string, index: () => TextIndex): Array<{ entry: AgentAnnotation; range: Range }> {
    let built: TextIndex | null = null;
    return this.list(path).flatMap((entry) => {
      const cached = this.found.get(entry.id);
      if (cached && cached.startContainer.isConnected && !cached.collapsed && withoutWhitespace(cached.toString()) === withoutWhitespace(entry.quote)) {
        return [{ entry, range: cached }];
      }
      built ??= index();
      const range = findAnchor(entry, built, 0);
      if (!range) return [];
      this.found.set(entry.id, range);
      return [{ entry, range }];
    });
  }

  // A numbered badge 9 px left of and 11 px above each found annotation's first line box.
  badges(path: string, index: () => TextIndex): AnnotationBadge[] {
    const order = this.list(path).map((entry) => entry.id);
    return this.ranges(path, index).flatMap(({ entry, range }) => {
      const box = range.getClientRects()[0];
      return box ? [{ id: entry.id, n: order.indexOf(entry.id) + 1, x: box.left - 9, y: box.top - 11, note: entry.note }] : [];
    });
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  };

  private notify(): void {
    for (const listener of [...this.listeners]) listener();
  }
}

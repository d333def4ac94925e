// The user's highlights per file, kept in "highlights.json" in the data folder and found again in the
// rendered text by their anchors.
import { findAnchor, highlightMinimum, rangeContext, rangesIntersect, textIndex, type TextIndex } from './text_anchor';

export const HIGHLIGHTS_FILE = 'highlights.json';
export const DAMAGED_HIGHLIGHTS_FILE = 'highlights.bad.json';
export const MAX_HIGHLIGHTS = 500;
export const MAX_QUOTE = 2_000;

export interface UserHighlight {
  id: string;
  quote: string;
  prefix: string;
  suffix: string;
  page: number | null;
  at: string;
}

export type ToggleOutcome = 'removed' | 'added' | 'none';

export interface HighlightFiles {
  read(name: string): Promise<string>;
  write(name: string, content: string): Promise<unknown>;
}

type FileMap = Map<string, UserHighlight[]>;

const text = (value: unknown) => (typeof value === 'string' ? value : '');

function highlightOf(value: unknown): UserHighlight | null {
  if (typeof value !== 'object' || value === null) return null;
  const entry = value as Record<string, unknown>;
  if (typeof entry.id !== 'string' || typeof entry.quote !== 'string' || entry.quote.trim() === '') return null;
  const page = typeof entry.page === 'number' && Number.isFinite(entry.page) ? entry.page : null;
  return { id: entry.id, quote: entry.quote, prefix: text(entry.prefix), suffix: text(entry.suffix), page, at: text(entry.at) };
}

// Null when the text is not a highlights file at all.
export function parseHighlights(source: string): FileMap | null {
  let value: unknown;
  try {
    value = JSON.parse(source);
  } catch {
    return null;
  }
  const files = (value as { files?: unknown } | null)?.files;
  if (typeof value !== 'object' || value === null || typeof files !== 'object' || files === null || Array.isArray(files)) return null;
  const map: FileMap = new Map();
  for (const [path, list] of Object.entries(files)) {
    if (!Array.isArray(list)) continue;
    const entries = list.flatMap((item) => highlightOf(item) ?? []).slice(0, MAX_HIGHLIGHTS);
    if (entries.length > 0) map.set(path, entries);
  }
  return map;
}

export function highlightsText(map: FileMap): string {
  const files: Record<string, UserHighlight[]> = {};
  for (const [path, list] of map) if (list.length > 0) files[path] = list;
  return JSON.stringify({ version: 1, files });
}

let counter = 0;
export const newHighlightId = (now = Date.now()) => `h${now.toString(36)}${(counter++).toString(36)}`;

// The index of the document that holds the range: the main page or an embedded frame.
const indexFor = (range: Range) => textIndex(range.startContainer.ownerDocument?.body ?? range.startContainer);

export class HighlightStore {
  private files: FileMap = new Map();
  private loading: Promise<void> | null = null;
  private loaded = false;
  // The file could not be read: nothing is written in this page load.
  private unreadable = false;
  // The file did not parse: it is kept (and copied aside) until it parses again.
  private damaged = false;
  private writing: Promise<unknown> = Promise.resolve();
  private readonly listeners = new Set<() => void>();

  constructor(
    private readonly io: HighlightFiles,
    private readonly now: () => Date = () => new Date(),
  ) {}

  load(): Promise<void> {
    this.loading ??= this.readFile(true);
    return this.loading;
  }

  private async readFile(first: boolean): Promise<void> {
    let source: string;
    try {
      source = await this.io.read(HIGHLIGHTS_FILE);
      if (typeof source !== 'string') throw new Error('unreadable');
    } catch {
      if (first) this.unreadable = true;
      return this.finishLoad();
    }
    const parsed = source.trim() === '' ? new Map<string, UserHighlight[]>() : parseHighlights(source);
    if (parsed === null) {
      if (first) await this.io.write(DAMAGED_HIGHLIGHTS_FILE, source).catch(() => undefined);
      this.damaged = true;
      return this.finishLoad();
    }
    this.damaged = false;
    this.merge(parsed);
    this.finishLoad();
  }

  private finishLoad(): void {
    this.loaded = true;
    this.notify();
  }

  // Loaded entries not yet in memory go before the ones made in this page load.
  private merge(loaded: FileMap): void {
    for (const [path, entries] of loaded) {
      const mine = this.files.get(path) ?? [];
      const known = new Set(mine.map((entry) => entry.id));
      this.files.set(path, [...entries.filter((entry) => !known.has(entry.id)), ...mine].slice(0, MAX_HIGHLIGHTS));
    }
  }

  highlightsOf(path: string): readonly UserHighlight[] {
    return this.files.get(path) ?? [];
  }

  // Highlights under the range are removed; else the range becomes one, unless blank or the file is full.
  toggle(path: string, range: Range, page: number | null = null, index?: TextIndex): ToggleOutcome {
    const list = this.highlightsOf(path);
    const touched = new Set(this.touching(path, range, index));
    if (touched.size > 0) {
      this.change(path, list.filter((entry) => !touched.has(entry)));
      return 'removed';
    }
    const quote = range.toString().trim().slice(0, MAX_QUOTE);
    if (quote === '' || list.length >= MAX_HIGHLIGHTS) return 'none';
    const now = this.now();
    const entry: UserHighlight = { id: newHighlightId(now.getTime()), quote, ...rangeContext(range, index ?? indexFor(range)), page, at: now.toISOString() };
    this.change(path, [...list, entry]);
    return 'added';
  }

  touches(path: string, range: Range, index?: TextIndex): boolean {
    return this.touching(path, range, index).length > 0;
  }

  // The text is indexed only when the file has highlights to look for.
  private touching(path: string, range: Range, index?: TextIndex): UserHighlight[] {
    const list = this.highlightsOf(path);
    if (list.length === 0) return [];
    const built = index ?? indexFor(range);
    return list.filter((entry) => {
      const found = findAnchor(entry, built, highlightMinimum(entry));
      return found !== null && rangesIntersect(found, range);
    });
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  };

  private notify(): void {
    for (const listener of [...this.listeners]) listener();
  }

  private change(path: string, list: UserHighlight[]): void {
    if (list.length > 0) this.files.set(path, list);
    else this.files.delete(path);
    this.notify();
    this.writing = this.writing.then(() => this.save()).catch(() => undefined);
  }

  private async save(): Promise<void> {
    await this.load();
    if (this.unreadable) return;
    // A damaged file is read again first: once it parses, its entries join and it may be written.
    if (this.damaged) await this.readFile(false);
    if (this.damaged || !this.loaded) return;
    await this.io.write(HIGHLIGHTS_FILE, highlightsText(this.files));
  }
}

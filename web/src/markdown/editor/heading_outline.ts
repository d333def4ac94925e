// The outline of a document: its top-level headings but the page title, with their levels.
import type { Node } from '@milkdown/kit/prose/model';
import { pageTitle } from './page_title.ts';

export interface OutlineEntry {
  id: string;
  level: number;
  // Trimmed; empty for a heading without text.
  text: string;
  pos: number;
}

export function outlineEntries(document: Node): OutlineEntry[] {
  const title = pageTitle(document);
  const entries: OutlineEntry[] = [];
  document.forEach((block, pos) => {
    if (block.type.name !== 'heading' || pos === title?.pos) return;
    entries.push({ id: `heading:${pos}`, level: block.attrs.level as number, text: block.textContent.trim(), pos });
  });
  return entries;
}

export const sameOutline = (a: readonly OutlineEntry[], b: readonly OutlineEntry[]): boolean =>
  a.length === b.length && a.every((entry, index) => entry.id === b[index]!.id && entry.level === b[index]!.level && entry.text === b[index]!.text);

import { tagsOf, type TagIndexFile } from '../agent/tag_index';
import { fileKind, type FileKind } from '../documents/file_kind';
import type { LinkedListings } from './linked_listing';
import type { RecentEntry } from './recent_list';

export interface KnownFile {
  path: string;
  name: string;
  source: 'recent' | 'linked';
}

// The recent entries first, then the linked folders' files not among them; one per path.
export function knownFiles(recent: readonly RecentEntry[], listings: LinkedListings): KnownFile[] {
  const seen = new Set<string>();
  const known: KnownFile[] = [];
  const add = (path: string, name: string, source: KnownFile['source']) => {
    if (seen.has(path)) return;
    seen.add(path);
    known.push({ path, name, source });
  };
  for (const entry of recent) add(entry.path, entry.name, 'recent');
  for (const listing of Object.values(listings)) for (const file of listing.files) add(file.path, file.name, 'linked');
  return known;
}

const nameKey = (name: string) => name.normalize('NFC').toLocaleLowerCase();

// Paths whose name another known file shares: they show their parent folder's name.
export function disambiguatedPaths(files: readonly KnownFile[]): Set<string> {
  const counts = new Map<string, number>();
  for (const file of files) counts.set(nameKey(file.name), (counts.get(nameKey(file.name)) ?? 0) + 1);
  return new Set(files.filter((file) => (counts.get(nameKey(file.name)) ?? 0) >= 2).map((file) => file.path));
}

export interface KindCount {
  kind: FileKind;
  count: number;
}

// Most frequent first, ties by kind name.
export function kindCounts(files: readonly KnownFile[]): KindCount[] {
  const counts = new Map<FileKind, number>();
  for (const file of files) counts.set(fileKind(file.path), (counts.get(fileKind(file.path)) ?? 0) + 1);
  return [...counts].map(([kind, count]) => ({ kind, count })).sort((a, b) => b.count - a.count || (a.kind < b.kind ? -1 : a.kind > b.kind ? 1 : 0));
}

export const ALL_TAGS = '__ALL_TAGS__';

export interface FileFilter {
  kind: FileKind | null;
  tag: string | null;
  search: string;
}

export const matchesSearch = (file: KnownFile, search: string) => file.name.toLowerCase().includes(search.trim().toLowerCase());

export function filteredFiles(files: readonly KnownFile[], filter: FileFilter, tags: TagIndexFile): KnownFile[] {
  return files.filter(
    (file) =>
      (filter.kind === null || fileKind(file.path) === filter.kind) &&
      (filter.tag === null || filter.tag === ALL_TAGS || tagsOf(tags, file.path).includes(filter.tag)) &&
      matchesSearch(file, filter.search),
  );
}

// Choosing a filter resets the other; choosing the active value again returns to all.
export function chooseKind(filter: FileFilter, kind: FileKind | null): FileFilter {
  return { ...filter, kind: kind === filter.kind ? null : kind, tag: null };
}

export function chooseTag(filter: FileFilter, tag: string | null): FileFilter {
  const next = tag === ALL_TAGS ? null : tag;
  return { ...filter, tag: next === filter.tag ? null : next, kind: null };
}

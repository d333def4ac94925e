import type { FileMeta } from '../bridge/commands/records';
import { baseName, parentFolderName } from '../documents/paths';

// "tags.json" in the data folder, shared with the user's agent.
export interface TaggedFileEntry {
  tags: string[];
  name: string;
  size: number;
  mtime: number;
}

export interface TagIndexFile {
  version: 1;
  tags: string[];
  files: Record<string, TaggedFileEntry>;
}

export const emptyTagIndex = (): TagIndexFile => ({ version: 1, tags: [], files: {} });

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);
const texts = (value: unknown[]): string[] => value.filter((item): item is string => typeof item === 'string');
const numberOr = (value: unknown, fallback: number) => (typeof value === 'number' && Number.isFinite(value) ? value : fallback);

// Trimmed, without empties and repeats, in order.
export function cleanTags(tags: readonly string[]): string[] {
  return [...new Set(tags.map((tag) => tag.trim()).filter((tag) => tag !== ''))];
}

// Splits typed text at white space and at "," or "，".
export function splitTagText(text: string): string[] {
  return cleanTags(text.split(/[\s,，]+/u));
}

// A value read from the file: null when it is no index at all.
export function parseTagIndex(value: unknown): TagIndexFile | null {
  if (!isObject(value)) return null;
  const index = emptyTagIndex();
  if (Array.isArray(value.tags)) index.tags = [...new Set(texts(value.tags).filter((tag) => tag.trim() !== ''))];
  if (isObject(value.files)) {
    for (const [path, entry] of Object.entries(value.files)) {
      if (!isObject(entry) || !Array.isArray(entry.tags)) continue;
      const tags = cleanTags(texts(entry.tags));
      if (tags.length === 0) continue;
      index.files[path] = {
        tags,
        name: typeof entry.name === 'string' ? entry.name : baseName(path),
        size: numberOr(entry.size, -1),
        mtime: numberOr(entry.mtime, -1),
      };
    }
  }
  return index;
}

export type TagFileReading = { state: 'index'; index: TagIndexFile } | { state: 'damaged'; text: string };

// Only a missing or empty file means "no tags"; anything else that is not an index is damaged.
export function readTagFileText(text: string): TagFileReading {
  if (text.trim() === '') return { state: 'index', index: emptyTagIndex() };
  try {
    const index = parseTagIndex(JSON.parse(text));
    if (index) return { state: 'index', index };
  } catch {
    // Half-written or garbled.
  }
  return { state: 'damaged', text };
}

export const tagIndexText = (index: TagIndexFile) => JSON.stringify(index, null, 2);

export const tagsOf = (index: TagIndexFile, path: string): string[] => index.files[path]?.tags ?? [];

// Replaces the tags of every path; the index's tag list only grows.
export function setTags(index: TagIndexFile, paths: readonly string[], tags: readonly string[], facts: readonly FileMeta[]): TagIndexFile {
  const clean = cleanTags(tags);
  const files = { ...index.files };
  for (const path of paths) {
    if (clean.length === 0) {
      delete files[path];
      continue;
    }
    const meta = facts.find((fact) => fact.path === path);
    files[path] = { tags: clean, name: meta?.name ?? baseName(path), size: meta?.size ?? -1, mtime: meta?.mtime ?? -1 };
  }
  return { version: 1, tags: [...new Set([...index.tags, ...clean])], files };
}

// A file renamed or moved in the program takes its tags along.
export function moveTags(index: TagIndexFile, from: string, to: string, facts: readonly FileMeta[]): TagIndexFile {
  const tags = tagsOf(index, from);
  if (tags.length === 0) return index;
  const files = { ...index.files };
  delete files[from];
  return setTags({ ...index, files }, [to], tags, facts);
}

export interface TagCount {
  tag: string;
  count: number;
}

const byText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

export function tagCounts(index: TagIndexFile, visible: readonly string[]): TagCount[] {
  const counts = new Map<string, number>(index.tags.map((tag) => [tag, 0]));
  for (const path of new Set(visible)) for (const tag of tagsOf(index, path)) counts.set(tag, (counts.get(tag) ?? 0) + 1);
  return [...counts].map(([tag, count]) => ({ tag, count })).sort((a, b) => b.count - a.count || byText(a.tag, b.tag));
}

// The parent folder's name, then known tags found in the file name; known tags first.
export function tagSuggestions(index: TagIndexFile, file: { path: string; name: string }): string[] {
  const carried = new Set(tagsOf(index, file.path));
  const known = new Set(index.tags);
  const folder = parentFolderName(file.path).trim();
  const candidates = [
    ...(folder !== '' && !carried.has(folder) ? [folder] : []),
    ...index.tags.filter((tag) => !carried.has(tag) && tag !== folder && file.name.includes(tag)),
  ].filter((tag) => tag.trim() !== '');
  return [...candidates.filter((tag) => known.has(tag)), ...candidates.filter((tag) => !known.has(tag))];
}

import { documentIdentity } from '../documents/document_identity';
import { fileKind } from '../documents/file_kind';
import { displayName } from '../documents/paths';
import type { DocumentPlatform } from '../documents/platform';
import { pageStorage, readJson, writeJson, type KeyValueStorage } from '../storage/local_store';
import { StorageKeys } from '../storage/storage_keys';

export interface RecentEntry {
  path: string;
  name: string;
}

export const RECENT_LIMIT = 50;

const isEntryList = (value: unknown): value is unknown[] => Array.isArray(value);

// Entries without a text path are dropped; a missing name is made from the path.
function entryOf(value: unknown): RecentEntry | null {
  if (typeof value !== 'object' || value === null) return null;
  const { path, name } = value as { path?: unknown; name?: unknown };
  if (typeof path !== 'string' || path === '') return null;
  return { path, name: typeof name === 'string' ? name : displayName(path) };
}

export function loadRecent(storage: KeyValueStorage | null = pageStorage()): RecentEntry[] {
  return readJson(StorageKeys.recent, [], isEntryList, storage).flatMap((value) => entryOf(value) ?? []);
}

export function storeRecent(list: readonly RecentEntry[], storage: KeyValueStorage | null = pageStorage()): void {
  writeJson(StorageKeys.recent, list, storage);
}

// An opened file goes first, unless the same document is listed already (in any spelling).
export function recordOpened(list: readonly RecentEntry[], path: string, platform: DocumentPlatform): RecentEntry[] {
  const id = documentIdentity(path, platform).documentId;
  if (list.some((entry) => documentIdentity(entry.path, platform).documentId === id)) return [...list];
  return [{ path, name: displayName(path) }, ...list].slice(0, RECENT_LIMIT);
}

// Files chosen or handed over together: new ones go first in their order; unknown kinds stay out.
export function addRecentPaths(list: readonly RecentEntry[], paths: readonly string[]): RecentEntry[] {
  const listed = new Set(list.map((entry) => entry.path));
  const added: RecentEntry[] = [];
  for (const raw of paths) {
    const path = raw.normalize('NFC');
    if (fileKind(path) === 'unknown' || listed.has(path)) continue;
    listed.add(path);
    added.push({ path, name: displayName(path) });
  }
  return [...added, ...list].slice(0, RECENT_LIMIT);
}

// A new document saved under this path.
export function moveToFront(list: readonly RecentEntry[], path: string): RecentEntry[] {
  return [{ path, name: displayName(path) }, ...list.filter((entry) => entry.path !== path)].slice(0, RECENT_LIMIT);
}

export function removeRecent(list: readonly RecentEntry[], path: string): RecentEntry[] {
  return list.filter((entry) => entry.path !== path);
}

// Pinned entries stay in their order; every other entry goes.
export function clearRecent(list: readonly RecentEntry[], pinned: readonly string[]): { kept: RecentEntry[]; removed: string[] } {
  const pins = new Set(pinned);
  return {
    kept: list.filter((entry) => pins.has(entry.path)),
    removed: list.filter((entry) => !pins.has(entry.path)).map((entry) => entry.path),
  };
}

// Moves `path` before `before`, or to the end when `before` is null or not listed.
export function reorderRecent(list: readonly RecentEntry[], path: string, before: string | null): RecentEntry[] {
  const moving = list.find((entry) => entry.path === path);
  if (!moving || path === before) return [...list];
  const rest = list.filter((entry) => entry !== moving);
  const at = before === null ? -1 : rest.findIndex((entry) => entry.path === before);
  if (at < 0) return [...rest, moving];
  return [...rest.slice(0, at), moving, ...rest.slice(at)];
}

// A file renamed or moved in the program keeps its place under its new path.
export function renameRecent(list: readonly RecentEntry[], from: string, to: string): RecentEntry[] {
  return list.map((entry) => (entry.path === from ? { path: to, name: displayName(to) } : entry));
}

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

export function loadRecent(storage: KeyValueStorage | null = pageStorage()): RecentEntry[] {
  return readJson(StorageKeys.recent, [], isEntryList, storage).filter(
    (entry): entry is RecentEntry => typeof (entry as RecentEntry | null)?.path === 'string',
  );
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

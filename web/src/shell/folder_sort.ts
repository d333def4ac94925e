import { pageStorage, readJson, writeJson, type KeyValueStorage } from '../storage/local_store';
import { StorageKeys } from '../storage/storage_keys';

export const SORT_MODES = ['name-asc', 'name-desc', 'mtime-desc', 'mtime-asc', 'ctime-desc', 'ctime-asc'] as const;
export type SortMode = (typeof SORT_MODES)[number];
export type FolderSortMap = Record<string, SortMode>;

export const DEFAULT_SORT: SortMode = 'name-asc';

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);
const isSortMode = (value: unknown): value is SortMode => SORT_MODES.includes(value as SortMode);

// Modes outside the six are dropped: their folders sort by name.
export function loadFolderSort(storage: KeyValueStorage | null = pageStorage()): FolderSortMap {
  const stored = readJson(StorageKeys.folderSort, {}, isObject, storage);
  return Object.fromEntries(Object.entries(stored).filter(([, mode]) => isSortMode(mode))) as FolderSortMap;
}

export function storeFolderSort(map: FolderSortMap, storage: KeyValueStorage | null = pageStorage()): void {
  writeJson(StorageKeys.folderSort, map, storage);
}

export const sortModeOf = (map: FolderSortMap, folderId: string): SortMode => map[folderId] ?? DEFAULT_SORT;

export function sameSortMap(a: FolderSortMap, b: FolderSortMap): boolean {
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((key) => a[key] === b[key]);
}

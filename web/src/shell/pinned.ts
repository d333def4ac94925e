import { pageStorage, readJson, writeJson, type KeyValueStorage } from '../storage/local_store';
import { StorageKeys } from '../storage/storage_keys';

const isList = (value: unknown): value is unknown[] => Array.isArray(value);

// Only the text elements count.
export function loadPinned(storage: KeyValueStorage | null = pageStorage()): string[] {
  return readJson(StorageKeys.pinned, [], isList, storage).filter((value): value is string => typeof value === 'string');
}

export function storePinned(pinned: readonly string[], storage: KeyValueStorage | null = pageStorage()): void {
  writeJson(StorageKeys.pinned, pinned, storage);
}

export function togglePin(pinned: readonly string[], path: string): string[] {
  return pinned.includes(path) ? pinned.filter((p) => p !== path) : [...pinned, path];
}

export function renamePin(pinned: readonly string[], from: string, to: string): string[] {
  return pinned.map((p) => (p === from ? to : p));
}

import { pageStorage, readJson, writeJson, type KeyValueStorage } from '../storage/local_store';
import { StorageKeys } from '../storage/storage_keys';

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);

// The stored reading position of a renamed or moved file goes with it, at the same place
// in the store's order.
export function moveReadingPosition(from: string, to: string, storage: KeyValueStorage | null = pageStorage()): void {
  const positions = readJson(StorageKeys.readingPositions, {}, isObject, storage);
  if (!(from in positions) || from === to) return;
  const moved = Object.fromEntries(Object.entries(positions).flatMap(([path, entry]) => (path === to ? [] : [[path === from ? to : path, entry]])));
  writeJson(StorageKeys.readingPositions, moved, storage);
}

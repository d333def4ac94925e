import { pageStorage, readText, writeText, type KeyValueStorage } from '../storage/local_store';
import { StorageKeys } from '../storage/storage_keys';

export const SPLASH_INTERVAL_MS = 8 * 60 * 60 * 1000;

// The splash shows when it was not shown in the last eight hours; showing it is stored at once.
export function decideSplash(now: number, storage: KeyValueStorage | null = pageStorage()): boolean {
  const last = Number(readText(StorageKeys.lastSplash, storage) ?? Number.NaN);
  const show = !Number.isFinite(last) || now - last > SPLASH_INTERVAL_MS;
  if (show) writeText(StorageKeys.lastSplash, String(now), storage);
  return show;
}

let decidedForThisPage: boolean | undefined;

// Decided once in the page's life, however often the shell mounts.
export function splashForThisPage(): boolean {
  decidedForThisPage ??= decideSplash(Date.now());
  return decidedForThisPage;
}

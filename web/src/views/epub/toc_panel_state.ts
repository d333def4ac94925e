// Whether the contents panel starts open: the user's last choice, else whether the window is wide.
import { readText, writeText, type KeyValueStorage, pageStorage } from '../../storage/local_store';
import { StorageKeys } from '../../storage/storage_keys';

export const TOC_OPEN_MIN_WIDTH = 900;

export function tocInitiallyOpen(windowWidth: number, storage: KeyValueStorage | null = pageStorage()): boolean {
  const stored = readText(StorageKeys.epubTocOpen, storage);
  if (stored === '1') return true;
  if (stored === '0') return false;
  return windowWidth >= TOC_OPEN_MIN_WIDTH;
}

export function rememberTocOpen(open: boolean, storage: KeyValueStorage | null = pageStorage()): void {
  writeText(StorageKeys.epubTocOpen, open ? '1' : '0', storage);
}

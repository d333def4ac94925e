import { setTitlebarTheme } from '../bridge/commands';
import { pageStorage, readText, writeText, type KeyValueStorage } from '../storage/local_store';
import { StorageKeys } from '../storage/storage_keys';

export type Theme = 'light' | 'dark';

// Anything but "dark", an unreadable storage included, is the light theme.
export function readTheme(storage: KeyValueStorage | null = pageStorage()): Theme {
  return readText(StorageKeys.theme, storage) === 'dark' ? 'dark' : 'light';
}

export function storeTheme(theme: Theme, storage: KeyValueStorage | null = pageStorage()): boolean {
  return writeText(StorageKeys.theme, theme, storage);
}

// The style sheet reads `data-theme` on the root element; the light theme has none.
export function applyTheme(theme: Theme, root: Pick<Element, 'setAttribute' | 'removeAttribute'> = document.documentElement): void {
  if (theme === 'dark') root.setAttribute('data-theme', 'dark');
  else root.removeAttribute('data-theme');
}

// The window's own frame follows; a refusal changes nothing on the page.
export function tellNativeTheme(theme: Theme, tell: (dark: boolean) => Promise<unknown> = setTitlebarTheme): void {
  tell(theme === 'dark').catch(() => undefined);
}

import { pageStorage, readText, writeText, type KeyValueStorage } from '../storage/local_store';
import { StorageKeys } from '../storage/storage_keys';
import type { UiLanguage } from './translate';

// The web view's preferred language, or the empty text where it cannot be read.
export function systemLanguage(): string {
  try {
    return globalThis.navigator?.language ?? '';
  } catch {
    return '';
  }
}

// The stored choice when it is "zh" or "en"; otherwise Chinese for a Chinese system language.
export function initialLanguage(
  storage: KeyValueStorage | null = pageStorage(),
  system: string = systemLanguage(),
): UiLanguage {
  const stored = readText(StorageKeys.language, storage);
  if (stored === 'zh' || stored === 'en') return stored;
  return system.toLowerCase().startsWith('zh') ? 'zh' : 'en';
}

export function storeLanguage(language: UiLanguage, storage: KeyValueStorage | null = pageStorage()): boolean {
  return writeText(StorageKeys.language, language, storage);
}

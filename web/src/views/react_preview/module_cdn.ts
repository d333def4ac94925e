import { readText } from '../../storage/local_store';
import { StorageKeys } from '../../storage/storage_keys';

// A public ES-module CDN that serves npm packages by name, with their React peers pinned by query.
export const DEFAULT_MODULE_CDN = 'https://esm.sh';

// The stored address when it is a web address, else the default.
export function moduleCdn(stored: string | null = readText(StorageKeys.componentPreviewCdn)): string {
  if (stored === null) return DEFAULT_MODULE_CDN;
  try {
    const url = new URL(stored.trim());
    if ((url.protocol === 'https:' || url.protocol === 'http:') && !url.search && !url.hash) return url.href.replace(/\/+$/, '');
  } catch {
    // falls back below
  }
  return DEFAULT_MODULE_CDN;
}

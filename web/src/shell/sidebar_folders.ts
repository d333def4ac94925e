import { baseName } from '../documents/paths';
import { pageStorage, readJson, writeJson, type KeyValueStorage } from '../storage/local_store';
import { StorageKeys } from '../storage/storage_keys';

export interface SidebarFolder {
  id: string;
  name: string;
  paths: string[];
  collapsed?: boolean;
  // Present for a folder that mirrors one on disk.
  linkedPath?: string;
}

const isFolderList = (value: unknown): value is SidebarFolder[] => Array.isArray(value);

export function loadFolders(storage: KeyValueStorage | null = pageStorage()): SidebarFolder[] {
  return readJson(StorageKeys.folders, [], isFolderList, storage);
}

export function storeFolders(folders: readonly SidebarFolder[], storage: KeyValueStorage | null = pageStorage()): void {
  writeJson(StorageKeys.folders, folders, storage);
}

// "f", the time in base 36 and five random base-36 characters.
export function newFolderId(now = Date.now(), random = Math.random): string {
  const tail = Array.from({ length: 5 }, () => Math.floor(random() * 36).toString(36)).join('');
  return `f${now.toString(36)}${tail}`;
}

function linkedForm(path: string): string {
  const nfc = path.normalize('NFC');
  const trimmed = nfc.replace(/\/+$/, '');
  return trimmed === '' ? nfc : trimmed;
}

// A dropped folder is linked once; linking it again changes nothing.
export function addLinkedFolder(folders: readonly SidebarFolder[], path: string, id = newFolderId()): SidebarFolder[] {
  const linkedPath = linkedForm(path);
  if (folders.some((folder) => folder.linkedPath === linkedPath)) return [...folders];
  return [...folders, { id, name: baseName(linkedPath), paths: [], linkedPath, collapsed: false }];
}

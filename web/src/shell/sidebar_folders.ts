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

const isList = (value: unknown): value is unknown[] => Array.isArray(value);

// A stored folder needs a text id and name; stray paths and fields are dropped.
function folderOf(value: unknown): SidebarFolder | null {
  if (typeof value !== 'object' || value === null) return null;
  const { id, name, paths, collapsed, linkedPath } = value as Record<string, unknown>;
  if (typeof id !== 'string' || id === '' || typeof name !== 'string') return null;
  const folder: SidebarFolder = { id, name, paths: isList(paths) ? paths.filter((p): p is string => typeof p === 'string') : [] };
  if (typeof collapsed === 'boolean') folder.collapsed = collapsed;
  if (typeof linkedPath === 'string' && linkedPath !== '') {
    folder.linkedPath = linkedPath;
    folder.paths = [];
  }
  return folder;
}

export function loadFolders(storage: KeyValueStorage | null = pageStorage()): SidebarFolder[] {
  const ids = new Set<string>();
  return readJson(StorageKeys.folders, [], isList, storage).flatMap((value) => {
    const folder = folderOf(value);
    if (!folder || ids.has(folder.id)) return [];
    ids.add(folder.id);
    return [folder];
  });
}

export function storeFolders(folders: readonly SidebarFolder[], storage: KeyValueStorage | null = pageStorage()): void {
  writeJson(StorageKeys.folders, folders, storage);
}

// "f", the time in base 36 and five random base-36 characters.
export function newFolderId(now = Date.now(), random = Math.random): string {
  const tail = Array.from({ length: 5 }, () => Math.floor(random() * 36).toString(36)).join('');
  return `f${now.toString(36)}${tail}`;
}

export function linkedForm(path: string): string {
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

export function createFolder(folders: readonly SidebarFolder[], name: string, id = newFolderId()): SidebarFolder[] {
  return [...folders, { id, name, paths: [] }];
}

const changeFolder = (folders: readonly SidebarFolder[], id: string, change: (folder: SidebarFolder) => SidebarFolder) =>
  folders.map((folder) => (folder.id === id ? change(folder) : folder));

export function renameFolder(folders: readonly SidebarFolder[], id: string, name: string): SidebarFolder[] {
  const trimmed = name.trim();
  return trimmed === '' ? [...folders] : changeFolder(folders, id, (folder) => ({ ...folder, name: trimmed }));
}

// Its files stay in the recent list.
export function deleteFolder(folders: readonly SidebarFolder[], id: string): SidebarFolder[] {
  return folders.filter((folder) => folder.id !== id);
}

export function toggleCollapsed(folders: readonly SidebarFolder[], id: string): SidebarFolder[] {
  return changeFolder(folders, id, (folder) => ({ ...folder, collapsed: !folder.collapsed }));
}

// A path lies in at most one virtual folder: it leaves every folder and joins `id` (none: null).
export function putIntoFolder(folders: readonly SidebarFolder[], path: string, id: string | null): SidebarFolder[] {
  return folders.map((folder) => {
    const paths = folder.paths.filter((p) => p !== path);
    if (folder.id === id && !folder.linkedPath) paths.push(path);
    return paths.length === folder.paths.length && folder.id !== id ? folder : { ...folder, paths };
  });
}

export function removeFromFolders(folders: readonly SidebarFolder[], removed: readonly string[]): SidebarFolder[] {
  const gone = new Set(removed);
  return folders.map((folder) => (folder.paths.some((p) => gone.has(p)) ? { ...folder, paths: folder.paths.filter((p) => !gone.has(p)) } : folder));
}

export function renameInFolders(folders: readonly SidebarFolder[], from: string, to: string): SidebarFolder[] {
  return folders.map((folder) => (folder.paths.includes(from) ? { ...folder, paths: folder.paths.map((p) => (p === from ? to : p)) } : folder));
}

export function folderHolding(folders: readonly SidebarFolder[], path: string): SidebarFolder | null {
  return folders.find((folder) => !folder.linkedPath && folder.paths.includes(path)) ?? null;
}

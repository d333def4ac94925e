import { isWindowsPath } from '../documents/paths';
import type { SortMode } from './folder_sort';
import type { ListedFile } from './linked_listing';

export interface TreeFolder {
  name: string;
  // The folder's path on disk.
  path: string;
  folders: TreeFolder[];
  files: ListedFile[];
  // Files anywhere below.
  count: number;
  newestMtime: number;
  newestCtime: number;
}

function emptyFolder(name: string, path: string): TreeFolder {
  return { name, path, folders: [], files: [], count: 0, newestMtime: -Infinity, newestCtime: -Infinity };
}

const byName = (a: string, b: string) => a.localeCompare(b);

function compare(mode: SortMode, a: { name: string; mtime: number; ctime: number }, b: { name: string; mtime: number; ctime: number }): number {
  switch (mode) {
    case 'name-asc':
      return byName(a.name, b.name);
    case 'name-desc':
      return byName(b.name, a.name);
    case 'mtime-desc':
      return b.mtime - a.mtime || byName(a.name, b.name);
    case 'mtime-asc':
      return a.mtime - b.mtime || byName(a.name, b.name);
    case 'ctime-desc':
      return b.ctime - a.ctime || byName(a.name, b.name);
    case 'ctime-asc':
      return a.ctime - b.ctime || byName(a.name, b.name);
  }
}

function sortFolder(folder: TreeFolder, mode: SortMode): void {
  for (const child of folder.folders) sortFolder(child, mode);
  // A sub-folder counts with the newest time found below it.
  folder.folders.sort((a, b) => compare(mode, { name: a.name, mtime: a.newestMtime, ctime: a.newestCtime }, { name: b.name, mtime: b.newestMtime, ctime: b.newestCtime }));
  folder.files.sort((a, b) => compare(mode, a, b));
}

// The listed files grouped by their folders below the linked folder.
export function linkedTree(linkedPath: string, files: readonly ListedFile[], mode: SortMode): TreeFolder {
  const separator = isWindowsPath(linkedPath) ? /[\\/]/ : /\//;
  const join = isWindowsPath(linkedPath) ? '\\' : '/';
  const root = emptyFolder('', linkedPath);
  const prefix = linkedPath.endsWith(join) ? linkedPath : linkedPath + join;
  for (const file of files) {
    const relative = file.path.startsWith(prefix) ? file.path.slice(prefix.length) : file.name;
    const parts = relative.split(separator).filter((part) => part !== '');
    let folder = root;
    const chain = [root];
    for (const part of parts.slice(0, -1)) {
      let child = folder.folders.find((candidate) => candidate.name === part);
      if (!child) {
        child = emptyFolder(part, folder.path + (folder.path.endsWith(join) ? '' : join) + part);
        folder.folders.push(child);
      }
      folder = child;
      chain.push(child);
    }
    folder.files.push(file);
    for (const above of chain) {
      above.count += 1;
      above.newestMtime = Math.max(above.newestMtime, file.mtime);
      above.newestCtime = Math.max(above.newestCtime, file.ctime);
    }
  }
  sortFolder(root, mode);
  return root;
}

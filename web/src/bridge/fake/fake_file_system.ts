import { EEXIST, EINVAL, EISDIR, ENOENT, ENOTDIR, ENOTEMPTY, OsError } from './os_error';

export interface FileNode {
  kind: 'file';
  bytes: Uint8Array;
  mode: number;
  mtimeMs: number;
  ctimeMs: number;
}

export interface DirNode {
  kind: 'dir';
  mode: number;
  mtimeMs: number;
  ctimeMs: number;
}

export type FsNode = FileNode | DirNode;

// What a process with the usual umask 022 creates.
export const NEW_FILE_MODE = 0o644;
export const NEW_DIR_MODE = 0o755;

const ROOT = '/';

function joinKey(parent: string, name: string): string {
  return parent === ROOT ? `/${name}` : `${parent}/${name}`;
}

function parentKey(key: string): string {
  const at = key.lastIndexOf('/');
  return at <= 0 ? ROOT : key.slice(0, at);
}

// An in-memory POSIX file system of folders and regular files, as root sees it:
// permission bits are kept but never refuse an access.
export class FakeFileSystem {
  private readonly nodes = new Map<string, FsNode>();

  constructor(private readonly nowMs: () => number) {
    const now = nowMs();
    this.nodes.set(ROOT, { kind: 'dir', mode: NEW_DIR_MODE, mtimeMs: now, ctimeMs: now });
  }

  // The node's key; every folder on the way must exist. Relative paths start at "/".
  private resolve(path: string): { key: string; trailingSlash: boolean } {
    if (path === '') throw new OsError(ENOENT);
    let key = ROOT;
    for (const part of path.split('/')) {
      if (part === '' || part === '.') continue;
      const here = this.nodes.get(key);
      if (!here) throw new OsError(ENOENT);
      if (here.kind !== 'dir') throw new OsError(ENOTDIR);
      key = part === '..' ? parentKey(key) : joinKey(key, part);
    }
    return { key, trailingSlash: path.length > 1 && path.endsWith('/') };
  }

  private lookup(path: string): { key: string; node: FsNode | undefined } {
    const { key, trailingSlash } = this.resolve(path);
    const node = this.nodes.get(key);
    if (node && trailingSlash && node.kind !== 'dir') throw new OsError(ENOTDIR);
    return { key, node };
  }

  // The folder that holds `key`, which must exist.
  private parentOf(key: string): DirNode {
    const parent = this.nodes.get(parentKey(key));
    if (!parent) throw new OsError(ENOENT);
    if (parent.kind !== 'dir') throw new OsError(ENOTDIR);
    return parent;
  }

  stat(path: string): FsNode {
    const { node } = this.lookup(path);
    if (!node) throw new OsError(ENOENT);
    return node;
  }

  // The path with "." and ".." taken out; every folder on the way must exist.
  canonical(path: string): string {
    return this.resolve(path).key;
  }

  tryStat(path: string): FsNode | null {
    try {
      return this.stat(path);
    } catch (error) {
      if (error instanceof OsError) return null;
      throw error;
    }
  }

  isFile(path: string): boolean {
    return this.tryStat(path)?.kind === 'file';
  }

  isDir(path: string): boolean {
    return this.tryStat(path)?.kind === 'dir';
  }

  readFile(path: string): Uint8Array {
    const node = this.stat(path);
    if (node.kind !== 'file') throw new OsError(EISDIR);
    return node.bytes.slice();
  }

  // Create or truncate, then write; `exclusive` refuses an existing name.
  writeFile(path: string, bytes: Uint8Array, options: { exclusive?: boolean; mode?: number } = {}): void {
    const { key, node } = this.lookup(path);
    const now = this.nowMs();
    if (node) {
      if (options.exclusive) throw new OsError(EEXIST);
      if (node.kind === 'dir') throw new OsError(EISDIR);
      node.bytes = bytes.slice();
      node.mtimeMs = now;
      return;
    }
    const parent = this.parentOf(key);
    parent.mtimeMs = now;
    this.nodes.set(key, { kind: 'file', bytes: bytes.slice(), mode: options.mode ?? NEW_FILE_MODE, mtimeMs: now, ctimeMs: now });
  }

  // Creates the folder and every missing parent; an existing folder is fine.
  makeDirs(path: string): void {
    const parts = path.split('/').filter((part) => part !== '');
    let prefix = '';
    parts.forEach((part, index) => {
      prefix += `/${part}`;
      const node = this.tryStat(prefix);
      if (node?.kind === 'dir') return;
      if (node) throw new OsError(index === parts.length - 1 ? EEXIST : ENOTDIR);
      const { key } = this.lookup(prefix);
      const now = this.nowMs();
      this.parentOf(key).mtimeMs = now;
      this.nodes.set(key, { kind: 'dir', mode: NEW_DIR_MODE, mtimeMs: now, ctimeMs: now });
    });
  }

  // Removes a file (never a folder), as unlink does.
  removeFile(path: string): void {
    const { key, node } = this.lookup(path);
    if (!node) throw new OsError(ENOENT);
    if (node.kind === 'dir') throw new OsError(EISDIR);
    this.nodes.delete(key);
    this.parentOf(key).mtimeMs = this.nowMs();
  }

  // The names in a folder, in creation order (the system's own order is no order either).
  list(path: string): string[] {
    const { key, node } = this.lookup(path);
    if (!node) throw new OsError(ENOENT);
    if (node.kind !== 'dir') throw new OsError(ENOTDIR);
    const names: string[] = [];
    for (const other of this.nodes.keys()) {
      if (other !== key && parentKey(other) === key) names.push(other.slice(key === ROOT ? 1 : key.length + 1));
    }
    return names;
  }

  // The system's rename: replaces a file, or an empty folder by a folder.
  rename(from: string, to: string): void {
    const source = this.lookup(from);
    if (!source.node) throw new OsError(ENOENT);
    const target = this.lookup(to);
    this.parentOf(target.key);
    if (source.key === target.key) return;
    if (target.key.startsWith(`${source.key}/`)) throw new OsError(EINVAL);
    if (target.node) {
      if (source.node.kind === 'dir' && target.node.kind !== 'dir') throw new OsError(ENOTDIR);
      if (source.node.kind !== 'dir' && target.node.kind === 'dir') throw new OsError(EISDIR);
      if (target.node.kind === 'dir' && this.list(to).length > 0) throw new OsError(ENOTEMPTY);
    }
    const moved = [...this.nodes.entries()].filter(([key]) => key === source.key || key.startsWith(`${source.key}/`));
    for (const [key] of moved) this.nodes.delete(key);
    for (const [key, node] of moved) this.nodes.set(target.key + key.slice(source.key.length), node);
    const now = this.nowMs();
    this.parentOf(source.key).mtimeMs = now;
    this.parentOf(target.key).mtimeMs = now;
  }

  setMode(path: string, mode: number): void {
    this.stat(path).mode = mode;
  }

  setTimes(path: string, mtimeMs: number, ctimeMs: number = mtimeMs): void {
    const node = this.stat(path);
    node.mtimeMs = mtimeMs;
    node.ctimeMs = ctimeMs;
  }
}

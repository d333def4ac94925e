import { compareUtf8 } from './bytes';
import { arg } from './command_args';
import type { FakeCommandRow } from './command_row';
import type { FakeCore } from './fake_core';
import type { FsNode } from './fake_file_system';
import { joinNative, lastComponent } from './native_paths';
import type { DeepScan, DirEntry } from '../commands/records';

const seconds = (ms: number) => Math.max(0, Math.floor(ms / 1000));
const isHidden = (name: string) => name.startsWith('.');

function entryOf(name: string, path: string, node: FsNode): DirEntry {
  return { name, path, is_dir: node.kind === 'dir', mtime: seconds(node.mtimeMs), ctime: seconds(node.ctimeMs) };
}

function listDir(core: FakeCore, dir: string): DirEntry[] {
  const names = core.fs.list(dir);
  return names.filter((name) => !isHidden(name)).map((name) => {
    const path = joinNative(dir, name);
    return entryOf(name, path, core.fs.stat(path));
  });
}

// Files of a folder in name order, then each sub-folder's in the same way, within both caps.
function listDirDeep(core: FakeCore, top: string, maxDepth: number, maxFiles: number): DeepScan {
  const scan: DeepScan = { entries: [], truncated: false };
  const visit = (dir: string, depth: number) => {
    const names = core.fs.list(dir).filter((name) => !isHidden(name)).sort(compareUtf8);
    const folders: string[] = [];
    for (const name of names) {
      const path = joinNative(dir, name);
      const node = core.fs.stat(path);
      if (node.kind === 'dir') {
        folders.push(path);
        continue;
      }
      if (scan.entries.length >= maxFiles) {
        scan.truncated = true;
        return;
      }
      scan.entries.push({ ...entryOf(name, path, node), is_dir: false });
    }
    if (depth + 1 > maxDepth) {
      if (folders.length > 0) scan.truncated = true;
      return;
    }
    for (const folder of folders) {
      if (scan.entries.length >= maxFiles) {
        scan.truncated = true;
        return;
      }
      visit(folder, depth + 1);
    }
  };
  visit(top, 0);
  return scan;
}

function statFiles(core: FakeCore, paths: string[]) {
  return paths.flatMap((path) => {
    const node = core.fs.tryStat(path);
    if (node?.kind !== 'file') return [];
    return [{ path, name: lastComponent(path) ?? path, size: node.bytes.length, mtime: seconds(node.mtimeMs) }];
  });
}

export const workspaceListingRows: FakeCommandRow[] = [
  { name: 'list_dir', args: [arg.string('path')], reply: 'json', run: (a, core) => listDir(core, a.text('path')) },
  {
    name: 'list_dir_deep',
    args: [arg.string('path'), arg.optU32('maxDepth'), arg.optSize('maxFiles')],
    reply: 'json',
    run: (a, core) => listDirDeep(core, a.text('path'), a.optNumber('maxDepth') ?? 3, a.optNumber('maxFiles') ?? 2000),
  },
  { name: 'stat_files', args: [arg.strings('paths')], reply: 'json', run: (a, core) => statFiles(core, a.texts('paths')) },
  { name: 'is_directory', args: [arg.string('path')], reply: 'json', run: (a, core) => core.fs.isDir(a.text('path')) },
];

import { arg } from './command_args';
import type { FakeCommandRow } from './command_row';
import type { FakeCore } from './fake_core';
import { joinNative, lastComponent, parentOf } from './native_paths';
import { OsError } from './os_error';
import type { SaveTarget } from '../commands/records';

// The fake has no links: a path resolves by its "." and ".." alone.
function resolvedPath(core: FakeCore, path: string, exists: boolean): string {
  try {
    if (exists) return core.fs.canonical(path);
    const name = lastComponent(path);
    return name === null ? path : joinNative(core.fs.canonical(parentOf(path) || '.'), name);
  } catch (error) {
    if (error instanceof OsError) return path;
    throw error;
  }
}

function inspectSaveTarget(core: FakeCore, path: string): SaveTarget {
  const node = core.fs.tryStat(path);
  return {
    exists: node !== null,
    readOnly: node?.kind === 'file' && (node.mode & 0o222) === 0,
    resolvedPath: resolvedPath(core, path, node !== null),
  };
}

export const saveTargetRows: FakeCommandRow[] = [
  { name: 'inspect_save_target', args: [arg.string('path')], reply: 'json', run: (a, core) => inspectSaveTarget(core, a.text('path')) },
];

import { utf8 } from './bytes';
import { arg } from './command_args';
import type { FakeCommandRow } from './command_row';
import type { FakeCore } from './fake_core';
import { joinNative } from './native_paths';
import { CommandError, ENOENT, OsError } from './os_error';
import { plainWrite } from './plain_file_access';
import { strictUtf8 } from './text_decoding';

export const DEBUG_LOG_PATH = '/tmp/velt-debug.log';

const GUIDE = '# ~/.tiru/\n\nThe data folder of Harnic Tiru, which AI agents may read and write.\n';

// Resolves the data folder and creates it, with its guide when that is missing.
export function ensureDataDir(core: FakeCore): string {
  const dir = core.dataDir;
  if (dir === null) throw new CommandError('找不到用户主目录');
  if (!dir.startsWith('/')) throw new CommandError('TIRU_HOME 必须是绝对路径');
  core.fs.makeDirs(dir);
  const guide = joinNative(dir, 'README.md');
  if (!core.fs.tryStat(guide)) {
    try {
      core.fs.writeFile(guide, utf8(GUIDE));
    } catch {
      // A guide that cannot be written is left out.
    }
  }
  return dir;
}

function checkDataName(name: string): void {
  if (name === '' || name.includes('/') || name.includes('\\') || name.includes('..')) {
    throw new CommandError(`非法的数据文件名: ${name}`);
  }
}

function readAppData(core: FakeCore, name: string): string {
  checkDataName(name);
  const path = joinNative(ensureDataDir(core), name);
  try {
    return strictUtf8(core.fs.readFile(path));
  } catch (error) {
    if (error instanceof OsError && error.errno === ENOENT) return '';
    throw error;
  }
}

export const dataFolderRows: FakeCommandRow[] = [
  {
    name: 'read_app_data',
    args: [arg.string('name')],
    reply: 'json',
    run: (a, core) => readAppData(core, a.text('name')),
  },
  {
    name: 'write_app_data',
    args: [arg.string('name'), arg.string('content')],
    reply: 'null',
    run: (a, core) => {
      checkDataName(a.text('name'));
      plainWrite(core.fs, joinNative(ensureDataDir(core), a.text('name')), utf8(a.text('content')));
    },
  },
  {
    name: 'write_debug_log',
    args: [arg.string('content')],
    reply: 'null',
    run: (a, core) => core.fs.writeFile(DEBUG_LOG_PATH, utf8(a.text('content'))),
  },
];

// The log the page wrote last, for tests.
export function debugLogText(core: FakeCore): string | null {
  return core.fs.isFile(DEBUG_LOG_PATH) ? new TextDecoder().decode(core.fs.readFile(DEBUG_LOG_PATH)) : null;
}

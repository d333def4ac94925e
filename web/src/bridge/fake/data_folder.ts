import { decodeBase64 } from './base64';
import { utf8 } from './bytes';
import { arg } from './command_args';
import type { FakeCommandRow } from './command_row';
import type { FakeCore } from './fake_core';
import { joinNative } from './native_paths';
import { CommandError, ENOENT, OsError } from './os_error';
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

// A new private file renamed over the name, as the native side publishes data files.
function publishWhole(core: FakeCore, path: string, bytes: Uint8Array): void {
  const temp = `${path}.tiru-publishing.tmp`;
  core.fs.writeFile(temp, bytes, { exclusive: true, mode: 0o600 });
  try {
    core.fs.rename(temp, path);
  } catch (error) {
    core.fs.removeFile(temp);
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
      publishWhole(core, joinNative(ensureDataDir(core), a.text('name')), utf8(a.text('content')));
    },
  },
  {
    name: 'app_data_dir',
    args: [],
    reply: 'json',
    run: (_a, core) => ensureDataDir(core),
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

const CHAT_IMAGE_LIMIT = 20_971_520;
const CHAT_IMAGE_EXTENSIONS = /\.(png|jpe?g|gif|webp)$/i;

// Stores a chat image as the native side does: by its first bytes, under a time-based name.
export function saveChatImage(core: FakeCore, data: string): string {
  let bytes: Uint8Array;
  try {
    bytes = decodeBase64(data);
  } catch {
    throw new CommandError('chat-image-bad-data');
  }
  const folder = joinNative(ensureDataDir(core), 'chat-images');
  if (bytes.length > CHAT_IMAGE_LIMIT) throw new CommandError('chat-image-too-large');
  const starts = (text: string, at = 0) => [...text].every((c, i) => bytes[at + i] === c.charCodeAt(0));
  const ext = starts('\x89PNG') ? 'png' : starts('\xFF\xD8\xFF') ? 'jpg'
    : bytes.length >= 13 && starts('RIFF') && starts('WEBP', 8) ? 'webp' : starts('GIF8') ? 'gif' : null;
  if (ext === null) throw new CommandError('chat-image-not-an-image');
  core.fs.makeDirs(folder);
  chatImageCount += 1;
  const path = joinNative(folder, `shot-${Math.floor(Date.now() / 1000)}-${chatImageCount.toString(16).padStart(8, '0')}.${ext}`);
  core.fs.writeFile(path, bytes);
  return path;
}
let chatImageCount = 0;

export function readChatImage(core: FakeCore, name: string): Uint8Array {
  checkDataName(name);
  if (!CHAT_IMAGE_EXTENSIONS.test(name)) throw new CommandError('chat-image-not-an-image');
  const path = joinNative(joinNative(ensureDataDir(core), 'chat-images'), name);
  const bytes = core.fs.readFile(path);
  if (bytes.length > CHAT_IMAGE_LIMIT) throw new CommandError('chat-image-too-large');
  return bytes;
}


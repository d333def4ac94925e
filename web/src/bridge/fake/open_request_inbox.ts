import { compareUtf8, equalBytes, utf8 } from './bytes';
import { arg } from './command_args';
import type { FakeCommandRow } from './command_row';
import type { FakeCore } from './fake_core';
import { ensureDataDir } from './data_folder';
import { joinNative } from './native_paths';
import { CommandError, ENOENT, OsError } from './os_error';
import { strictUtf8 } from './text_decoding';

const MAX_FILE_BYTES = 65_536;
const MAX_LISTED = 128;
const MAX_NAME_BYTES = 240;

function isInboxName(name: string, prefix: string): boolean {
  return (
    name.startsWith(prefix) && name.endsWith('.json') && utf8(name).length <= MAX_NAME_BYTES && !name.includes('/') && !name.includes('\\') && !name.includes('..')
  );
}

const isOpenRequestFileName = (name: string) => isInboxName(name, 'open-request-');

function readableText(bytes: Uint8Array): string | null {
  try {
    return strictUtf8(bytes);
  } catch {
    return null;
  }
}

function listRequests(core: FakeCore): { name: string; content: string }[] {
  const dir = ensureDataDir(core);
  let names: string[];
  try {
    names = core.fs.list(dir);
  } catch (error) {
    if (error instanceof OsError && error.errno === ENOENT) return [];
    throw error;
  }
  const kept = names
    .filter(isOpenRequestFileName)
    .map((name) => ({ name, node: core.fs.tryStat(joinNative(dir, name)) }))
    .filter(({ node }) => node?.kind === 'file' && node.bytes.length <= MAX_FILE_BYTES)
    .flatMap(({ name, node }) => {
      // A request that is not UTF-8 text is left out, so that it never holds up the others.
      const content = readableText(core.fs.readFile(joinNative(dir, name)));
      return content === null ? [] : [{ name, mtimeMs: node!.mtimeMs, content }];
    });
  return kept
    .sort((a, b) => b.mtimeMs - a.mtimeMs || compareUtf8(a.name, b.name))
    .slice(0, MAX_LISTED)
    .sort((a, b) => compareUtf8(a.name, b.name))
    .map(({ name, content }) => ({ name, content }));
}

function removeRequest(core: FakeCore, name: string): void {
  if (!isOpenRequestFileName(name)) throw new CommandError('非法的 open request 文件名');
  const path = joinNative(ensureDataDir(core), name);
  try {
    core.fs.removeFile(path);
  } catch (error) {
    if (error instanceof OsError && error.errno === ENOENT) return;
    throw error;
  }
}

// Published once: the same bytes again are a success, other bytes are refused.
function publishResult(core: FakeCore, name: string, content: string): void {
  const dir = ensureDataDir(core);
  const bytes = utf8(content);
  if (!isInboxName(name, 'open-result-') || bytes.length > MAX_FILE_BYTES) throw new CommandError('非法的 open result');
  core.fs.makeDirs(dir);
  const target = joinNative(dir, name);
  if (core.fs.tryStat(target)) {
    if (equalBytes(core.fs.readFile(target), bytes)) return;
    throw new CommandError('OPEN_RESULT_TERMINAL_EXISTS');
  }
  core.fs.writeFile(target, bytes, { exclusive: true });
}

export const openRequestInboxRows: FakeCommandRow[] = [
  { name: 'list_open_request_files', args: [], reply: 'json', run: (_a, core) => listRequests(core) },
  {
    name: 'remove_open_request_file',
    args: [arg.string('name')],
    reply: 'null',
    run: (a, core) => removeRequest(core, a.text('name')),
  },
  {
    name: 'write_open_result_file',
    args: [arg.string('name'), arg.string('content')],
    reply: 'null',
    run: (a, core) => publishResult(core, a.text('name'), a.text('content')),
  },
];

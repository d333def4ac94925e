import { decodeBase64 } from './base64';
import { utf8 } from './bytes';
import { arg } from './command_args';
import type { FakeCommandRow } from './command_row';
import type { FakeFileSystem } from './fake_file_system';
import { decodeTextBytes, strictUtf8 } from './text_decoding';

const PROBE_LIMIT = 500;

// A file without any write bit gets the owner's write bit before a plain write.
function ensureWritable(fs: FakeFileSystem, path: string): void {
  const node = fs.tryStat(path);
  if (node && (node.mode & 0o222) === 0) node.mode |= 0o200;
}

// Not atomic: the target is created or truncated, then written.
export function plainWrite(fs: FakeFileSystem, path: string, bytes: Uint8Array): void {
  ensureWritable(fs, path);
  fs.writeFile(path, bytes);
}

// The source is opened first, then the destination truncated; a folder as source fails at the read.
export function copyFile(fs: FakeFileSystem, src: string, dst: string): void {
  fs.stat(src);
  ensureWritable(fs, dst);
  fs.writeFile(dst, new Uint8Array());
  const bytes = fs.readFile(src);
  fs.writeFile(dst, bytes);
}

export const plainFileAccessRows: FakeCommandRow[] = [
  {
    name: 'read_text_file',
    args: [arg.string('path')],
    reply: 'json',
    run: (a, core) => strictUtf8(core.fs.readFile(a.text('path'))),
  },
  {
    name: 'read_text_file_decoded',
    args: [arg.string('path')],
    reply: 'json',
    run: (a, core) => decodeTextBytes(core.fs.readFile(a.text('path'))),
  },
  {
    name: 'write_text_file',
    args: [arg.string('path'), arg.string('content')],
    reply: 'null',
    run: (a, core) => plainWrite(core.fs, a.text('path'), utf8(a.text('content'))),
  },
  {
    name: 'write_binary_file',
    args: [arg.string('path'), arg.bytes('data')],
    reply: 'null',
    run: (a, core) => plainWrite(core.fs, a.text('path'), a.bytes('data')),
  },
  {
    name: 'read_binary_file',
    args: [arg.string('path')],
    reply: 'json_bytes',
    run: (a, core) => core.fs.readFile(a.text('path')),
  },
  {
    name: 'read_file_bytes',
    args: [arg.string('path')],
    reply: 'raw',
    run: (a, core) => core.fs.readFile(a.text('path')),
  },
  {
    name: 'write_base64_file',
    args: [arg.string('path'), arg.base64('data')],
    reply: 'null',
    run: (a, core) => plainWrite(core.fs, a.text('path'), decodeBase64(a.text('data'))),
  },
  {
    name: 'copy_file_to',
    args: [arg.string('src'), arg.string('dst')],
    reply: 'null',
    run: (a, core) => copyFile(core.fs, a.text('src'), a.text('dst')),
  },
  {
    name: 'paths_readable',
    args: [arg.strings('paths')],
    reply: 'json',
    run: (a, core) => a.texts('paths').slice(0, PROBE_LIMIT).map((path) => core.fs.tryStat(path) !== null),
  },
];

import { sourceFingerprint } from '../fingerprints';
import { decodeBase64 } from './base64';
import { equalBytes, utf8 } from './bytes';
import { arg } from './command_args';
import type { FakeCommandRow } from './command_row';
import type { FakeCore } from './fake_core';
import { lastComponent } from './native_paths';
import { CommandError, orFail } from './os_error';
import { snapshotRoot, writeSnapshotFile } from './snapshot_store';
import type { SafeWriteTextResult } from '../commands/records';

// What the guarded replacement refuses before it writes anything: all but a writable regular file.
function checkReplaceable(core: FakeCore, path: string): void {
  const node = orFail('ATOMIC_METADATA:', () => core.fs.stat(path));
  if (node.kind !== 'file') throw new CommandError('ATOMIC_UNSAFE_FILE_TYPE');
  if ((node.mode & 0o222) === 0) throw new CommandError('ATOMIC_READONLY_SOURCE');
}

// The guarded replacement, keeping the file's mode.
function replaceAtomically(core: FakeCore, path: string, bytes: Uint8Array): void {
  checkReplaceable(core, path);
  orFail('ATOMIC_REPLACE:', () => core.fs.writeFile(path, bytes));
}

// Writes only over exactly the expected bytes, after keeping them as a snapshot.
function safeWrite(core: FakeCore, path: string, next: Uint8Array, expected: Uint8Array): SafeWriteTextResult {
  const root = snapshotRoot(core);
  const old = orFail('SOURCE_READ:', () => core.fs.readFile(path));
  const previousFingerprint = sourceFingerprint(old);
  const conflict = (fingerprint: string, snapshotPath: string | null): SafeWriteTextResult => ({
    outcome: 'conflict',
    previousFingerprint: fingerprint,
    nextFingerprint: null,
    snapshotPath,
    durabilityWarning: null,
  });
  if (!equalBytes(old, expected)) return conflict(previousFingerprint, null);
  // A save that cannot go through keeps no snapshot.
  checkReplaceable(core, path);
  const snapshotPath = writeSnapshotFile(core, root, path, old, previousFingerprint);
  const again = orFail('SOURCE_RECHECK:', () => core.fs.readFile(path));
  if (!equalBytes(again, old)) return conflict(sourceFingerprint(again), snapshotPath);
  replaceAtomically(core, path, next);
  return {
    outcome: 'written',
    previousFingerprint,
    nextFingerprint: sourceFingerprint(next),
    snapshotPath,
    durabilityWarning: null,
  };
}

// The plain replacement behind saving an edited image over its file.
function replaceViaTemp(core: FakeCore, path: string, bytes: Uint8Array): void {
  const node = orFail('replace-no-original: ', () => core.fs.stat(path));
  if (node.kind !== 'file') throw new CommandError('replace-not-a-regular-file');
  if ((node.mode & 0o222) === 0) throw new CommandError('replace-readonly');
  if (lastComponent(path) === null) throw new CommandError('replace-bad-name');
  orFail('replace-failed: ', () => core.fs.writeFile(path, bytes));
}

export const safeWriteRows: FakeCommandRow[] = [
  {
    name: 'safe_write_text_file',
    args: [arg.string('path'), arg.string('content'), arg.string('expectedContent')],
    reply: 'json',
    run: (a, core) => safeWrite(core, a.text('path'), utf8(a.text('content')), utf8(a.text('expectedContent'))),
  },
  {
    name: 'safe_write_binary_file',
    args: [arg.string('path'), arg.bytes('data'), arg.bytes('expectedData')],
    reply: 'json',
    run: (a, core) => safeWrite(core, a.text('path'), a.bytes('data'), a.bytes('expectedData')),
  },
  {
    name: 'replace_base64_file',
    args: [arg.string('path'), arg.base64('data')],
    reply: 'null',
    run: (a, core) => {
      const bytes = decodeBase64(a.text('data'));
      if (bytes.length === 0) throw new CommandError('replace-empty');
      replaceViaTemp(core, a.text('path'), bytes);
    },
  },
];

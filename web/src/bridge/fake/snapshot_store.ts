import { compareUtf8, utf8 } from './bytes';
import { arg } from './command_args';
import type { FakeCommandRow } from './command_row';
import type { FakeCore } from './fake_core';
import { joinNative } from './native_paths';
import { CommandError, ENOENT, OsError, orFail } from './os_error';
import type { FileVersionEntry } from '../commands/records';

// Snapshots of the old bytes that every safe write keeps: one folder per file path
// below "recovery", bounded by age, by count per file and by total size.

const SNAPSHOT_CAP_BYTES = 536_870_912;
const KEPT_PER_FILE = 20;
const MAX_AGE_MS = 2_592_000_000;
const U64_MAX = 18_446_744_073_709_551_615n;
const U128 = 1n << 128n;

export function snapshotRoot(core: FakeCore): string {
  return joinNative(core.supportDir, 'recovery');
}

// The 64-bit FNV-1a hash of the path text, as 16 hex digits.
function versionFolder(root: string, path: string): string {
  let hash = 0xcbf29ce484222325n;
  for (const byte of utf8(path)) hash = ((hash ^ BigInt(byte)) * 0x100000001b3n) & 0xffffffffffffffffn;
  return joinNative(root, hash.toString(16).padStart(16, '0'));
}

function entryOf(core: FakeCore, folder: string, name: string): FileVersionEntry | null {
  if (utf8(name).length < 9 || !name.endsWith('.snapshot')) return null;
  if (name.includes('/') || name.includes('\\') || name.includes('..')) return null;
  const dash = name.indexOf('-');
  const digits = dash < 0 ? name : name.slice(0, dash);
  if (!/^\+?[0-9]+$/.test(digits)) return null;
  const nanos = BigInt(digits.replace('+', ''));
  if (nanos >= U128) return null;
  const node = core.fs.tryStat(joinNative(folder, name));
  if (node?.kind !== 'file') return null;
  const stem = name.slice(0, -'.snapshot'.length);
  const rest = stem.indexOf('-') < 0 ? null : stem.slice(stem.indexOf('-') + 1);
  const pieces = rest?.split('-');
  if (!pieces || pieces.length < 3) return null;
  const millis = nanos / 1_000_000n;
  return {
    id: name,
    createdAtMs: Number(millis > U64_MAX ? U64_MAX : millis),
    size: node.bytes.length,
    fingerprint: [pieces[0], pieces[1], pieces.slice(2).join('-')].join(':'),
  };
}

// Newest first; equal times by name, descending.
function listVersionsInFolder(core: FakeCore, folder: string): FileVersionEntry[] {
  let names: string[];
  try {
    names = core.fs.list(folder);
  } catch (error) {
    if (error instanceof OsError && error.errno === ENOENT) return [];
    if (error instanceof OsError) throw new CommandError(`VERSION_LIST:${error.message}`);
    throw error;
  }
  const entries = names.map((name) => entryOf(core, folder, name)).filter((entry) => entry !== null);
  return entries.sort((a, b) => b.createdAtMs - a.createdAtMs || compareUtf8(b.id, a.id));
}

// `keep`, the snapshot just taken, is never removed: it takes one of its file's places instead.
function prune(core: FakeCore, root: string, nowMs: number, keep: string): void {
  if (!core.fs.isDir(root)) return;
  const folders = core.fs
    .list(root)
    .filter((name) => core.fs.isDir(joinNative(root, name)))
    .sort(compareUtf8)
    .map((name) => joinNative(root, name));
  const cutoff = Math.max(0, nowMs - MAX_AGE_MS);
  for (const folder of folders) {
    for (const entry of listVersionsInFolder(core, folder)) {
      const path = joinNative(folder, entry.id);
      if (entry.createdAtMs < cutoff && path !== keep) core.fs.removeFile(path);
    }
    const listed = listVersionsInFolder(core, folder).map((entry) => joinNative(folder, entry.id));
    const others = listed.filter((path) => path !== keep);
    const room = KEPT_PER_FILE - (listed.length - others.length);
    for (const path of others.slice(room)) core.fs.removeFile(path);
  }
  const all = folders
    .flatMap((folder) => listVersionsInFolder(core, folder).map((entry) => ({ ...entry, path: joinNative(folder, entry.id) })))
    .sort((a, b) => a.createdAtMs - b.createdAtMs || compareUtf8(a.path, b.path));
  let total = all.reduce((sum, entry) => sum + entry.size, 0);
  for (const entry of all) {
    if (total <= SNAPSHOT_CAP_BYTES) break;
    if (entry.path === keep) continue;
    core.fs.removeFile(entry.path);
    total = Math.max(0, total - entry.size);
  }
}

// Keeps the old bytes and answers the snapshot's path.
export function writeSnapshotFile(core: FakeCore, root: string, path: string, bytes: Uint8Array, fingerprint: string): string {
  if (bytes.length > SNAPSHOT_CAP_BYTES) throw new CommandError('SNAPSHOT_EXCEEDS_GLOBAL_CAP');
  const folder = versionFolder(root, path);
  orFail('SNAPSHOT_CREATE_DIR:', () => core.fs.makeDirs(folder));
  const nanos = core.snapshotNanos();
  const snapshot = joinNative(folder, `${nanos}-${fingerprint.replaceAll(':', '-')}.snapshot`);
  orFail('SNAPSHOT_CREATE:', () => core.fs.writeFile(snapshot, bytes, { exclusive: true }));
  prune(core, root, Number(nanos / 1_000_000n), snapshot);
  if (!core.fs.isFile(snapshot)) throw new CommandError('SNAPSHOT_PRUNED_BEFORE_WRITE');
  return snapshot;
}

function validatedVersionPath(core: FakeCore, path: string, versionId: string): string {
  const length = utf8(versionId).length;
  if (
    length > 200 || length < 9 || versionId.includes('/') || versionId.includes('\\') ||
    versionId.includes('..') || !versionId.endsWith('.snapshot')
  ) {
    throw new CommandError('VERSION_ID_INVALID');
  }
  const folder = versionFolder(snapshotRoot(core), path);
  if (!listVersionsInFolder(core, folder).some((entry) => entry.id === versionId)) {
    throw new CommandError('VERSION_NOT_FOUND');
  }
  return joinNative(folder, versionId);
}

export const snapshotStoreRows: FakeCommandRow[] = [
  {
    name: 'list_file_versions',
    args: [arg.string('path')],
    reply: 'json',
    run: (a, core) => listVersionsInFolder(core, versionFolder(snapshotRoot(core), a.text('path'))),
  },
  {
    name: 'read_file_version',
    args: [arg.string('path'), arg.string('versionId')],
    reply: 'json_bytes',
    run: (a, core) => {
      const snapshot = validatedVersionPath(core, a.text('path'), a.text('versionId'));
      return orFail('VERSION_READ:', () => core.fs.readFile(snapshot));
    },
  },
  {
    name: 'delete_file_version',
    args: [arg.string('path'), arg.string('versionId')],
    reply: 'null',
    run: (a, core) => {
      const snapshot = validatedVersionPath(core, a.text('path'), a.text('versionId'));
      orFail('VERSION_DELETE:', () => core.fs.removeFile(snapshot));
    },
  },
];

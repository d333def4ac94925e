import { unzipSync, zipSync, type Zippable } from 'fflate';
import type { FakeCore } from './fake_core';
import { CommandError } from './os_error';

// Stand-ins for the native Office package reads, over the fake's in-memory files.

const MAX_ENTRIES = 10_000;
const RANGE_LIMIT = 8_388_608;
const MEDIA_FOLDERS = ['word/media/', 'xl/media/'];

function packageBytes(core: FakeCore, path: string): Uint8Array {
  if (!/\.(docx|xlsx|xlsm)$/i.test(path)) throw new CommandError('not an OOXML document');
  return core.fs.readFile(path);
}

// Every entry but folders, in order, stored; pictures empty.
export function readOfficeIndex(core: FakeCore, path: string): Uint8Array {
  let entries: Record<string, Uint8Array>;
  try {
    entries = unzipSync(packageBytes(core, path));
  } catch (error) {
    if (error instanceof CommandError) throw error;
    throw new CommandError('Not a zip archive');
  }
  const names = Object.keys(entries);
  if (names.length > MAX_ENTRIES) throw new CommandError('too many Office parts');
  const skeleton: Zippable = {};
  for (const name of names) {
    if (name.endsWith('/')) continue;
    const media = MEDIA_FOLDERS.some((folder) => name.startsWith(folder));
    skeleton[name] = [media ? new Uint8Array() : entries[name]!, { level: 0 }];
  }
  return zipSync(skeleton);
}

export function readOfficeRange(core: FakeCore, path: string, offset: number, length: number): Uint8Array {
  if (length > RANGE_LIMIT) throw new CommandError('Office read chunk too large');
  const bytes = core.fs.readFile(path);
  if (offset + length > bytes.length) throw new CommandError('failed to fill whole buffer');
  return bytes.slice(offset, offset + length);
}

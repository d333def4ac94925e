import type { FakeCore } from './fake_core';
import { CommandError } from './os_error';

// Moves a file or folder to a path that must not exist yet.
export function moveNoOverwrite(core: FakeCore, from: string, to: string): void {
  if (core.fs.tryStat(to)) throw new CommandError('EXISTS');
  core.fs.rename(from, to);
}

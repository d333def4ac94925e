import { arg } from './command_args';
import type { FakeCommandRow } from './command_row';
import type { FakeCore } from './fake_core';
import { isMarkdownPath, moveMarkdownAssetsAlong } from './markdown_assets';
import { moveNoOverwrite } from './move_no_overwrite';
import { joinNative, lastComponent, parentOf, samePath, splitExtension } from './native_paths';
import { CommandError } from './os_error';

const LAST_FREE_NUMBER = 999;

// The name itself, else "{stem} {n}{extension}" for n from 2.
function uniquePathIn(core: FakeCore, dir: string, name: string): string {
  const taken = (candidate: string) => core.fs.tryStat(joinNative(dir, candidate)) !== null;
  if (!taken(name)) return joinNative(dir, name);
  const { stem, extension } = splitExtension(name);
  for (let n = 2; n <= LAST_FREE_NUMBER; n++) {
    const candidate = `${stem} ${n}${extension}`;
    if (!taken(candidate)) return joinNative(dir, candidate);
  }
  throw new CommandError('NO_FREE_NAME');
}

function carryAssets(core: FakeCore, from: string, to: string): void {
  if (!isMarkdownPath(from)) return;
  try {
    moveMarkdownAssetsAlong(core, from, to);
  } catch {
    // The document moved; its asset folder staying behind never fails the move.
  }
}

function moveIntoDir(core: FakeCore, from: string, dir: string): string {
  if (!core.fs.isFile(from)) throw new CommandError('NOT_A_FILE');
  if (!core.fs.isDir(dir)) throw new CommandError('NOT_A_DIR');
  const parent = parentOf(from);
  if (parent !== null && samePath(parent, dir)) return from;
  const name = lastComponent(from);
  if (name === null) throw new CommandError('BAD_NAME');
  const target = uniquePathIn(core, dir, name);
  moveNoOverwrite(core, from, target);
  carryAssets(core, from, target);
  return target;
}

export const moveRows: FakeCommandRow[] = [
  {
    name: 'move_into_dir',
    args: [arg.string('from'), arg.string('dir')],
    reply: 'json',
    run: (a, core) => moveIntoDir(core, a.text('from'), a.text('dir')),
  },
  {
    name: 'move_file_back',
    args: [arg.string('from'), arg.string('to')],
    reply: 'null',
    run: (a, core) => {
      moveNoOverwrite(core, a.text('from'), a.text('to'));
      carryAssets(core, a.text('from'), a.text('to'));
    },
  },
  {
    name: 'rename_file',
    args: [arg.string('from'), arg.string('to')],
    reply: 'null',
    run: (a, core) => {
      if (core.fs.tryStat(a.text('to'))) throw new CommandError('EXISTS');
      core.fs.rename(a.text('from'), a.text('to'));
    },
  },
  {
    name: 'unique_path_in_dir',
    args: [arg.string('dir'), arg.string('name')],
    reply: 'json',
    run: (a, core) => {
      if (!core.fs.isDir(a.text('dir'))) throw new CommandError('NOT_A_DIR');
      return uniquePathIn(core, a.text('dir'), a.text('name'));
    },
  },
  {
    name: 'reveal_in_finder',
    args: [arg.string('path')],
    reply: 'null',
    run: (a, core) => void core.revealed.push(a.text('path')),
  },
  {
    name: 'open_external',
    args: [arg.string('url')],
    reply: 'null',
    run: (a, core) => void core.openedExternally.push(a.text('url')),
  },
  { name: 'sandbox_remember_path', args: [arg.string('path')], reply: 'null', run: () => undefined },
];

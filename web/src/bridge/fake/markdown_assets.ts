import { decodeBase64 } from './base64';
import { arg } from './command_args';
import type { FakeCommandRow } from './command_row';
import type { FakeCore } from './fake_core';
import { moveNoOverwrite } from './move_no_overwrite';
import { joinNative, lastComponent, parentOf, samePath, splitExtension } from './native_paths';
import { CommandError } from './os_error';
import { copyFile, plainWrite } from './plain_file_access';

// A Markdown document keeps its assets in "{stem}.assets" beside it.

const LAST_FREE_NUMBER = 9999;

export function isMarkdownPath(path: string): boolean {
  const name = lastComponent(path);
  if (name === null) return false;
  const { extension } = splitExtension(name);
  return ['.md', '.markdown'].includes(extension.toLowerCase());
}

function assetFolder(docPath: string): { dir: string; name: string } {
  const parent = parentOf(docPath);
  if (parent === null) throw new CommandError('NO_PARENT');
  const docName = lastComponent(docPath);
  if (docName === null) throw new CommandError('BAD_NAME');
  const name = `${splitExtension(docName).stem}.assets`;
  return { dir: joinNative(parent, name), name };
}

// Characters that are unsafe in a file name become "-"; no blank ends, no leading points.
export function safeAssetName(proposed: string): string {
  const replaced = proposed.replace(/["*/:<>?\\|\u0000-\u001f\u007f-\u009f]/g, '-');
  const blanks = '[ \\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f\\u3000]+';
  const trimmed = replaced.replace(new RegExp(`^${blanks}|${blanks}$`, 'g'), '').replace(/^\.+/, '');
  return trimmed === '' ? 'image.png' : trimmed;
}

function freeAssetPath(core: FakeCore, dir: string, name: string): string {
  const taken = (candidate: string) => core.fs.tryStat(joinNative(dir, candidate)) !== null;
  if (!taken(name)) return joinNative(dir, name);
  const { stem, extension } = splitExtension(name);
  for (let n = 2; n <= LAST_FREE_NUMBER; n++) {
    const candidate = `${stem}-${n}${extension}`;
    if (!taken(candidate)) return joinNative(dir, candidate);
  }
  throw new CommandError('NO_FREE_NAME');
}

function saveAsset(core: FakeCore, docPath: string, proposed: string, data: string): string {
  const folder = assetFolder(docPath);
  core.fs.makeDirs(folder.dir);
  const target = freeAssetPath(core, folder.dir, safeAssetName(proposed));
  plainWrite(core.fs, target, decodeBase64(data));
  return `${folder.name}/${lastComponent(target)}`;
}

function copyAsset(core: FakeCore, docPath: string, source: string): string {
  if (!core.fs.isFile(source)) throw new CommandError('NOT_A_FILE');
  const folder = assetFolder(docPath);
  core.fs.makeDirs(folder.dir);
  const sourceName = lastComponent(source);
  if (sourceName === null) throw new CommandError('BAD_NAME');
  const sourceParent = parentOf(source);
  if (sourceParent !== null && samePath(sourceParent, folder.dir)) return `${folder.name}/${sourceName}`;
  const target = freeAssetPath(core, folder.dir, safeAssetName(sourceName));
  copyFile(core.fs, source, target);
  core.fs.setMode(target, core.fs.stat(source).mode);
  return `${folder.name}/${lastComponent(target)}`;
}

// The asset folder follows a moved document unless the destination already has one.
export function moveMarkdownAssetsAlong(core: FakeCore, oldDoc: string, newDoc: string): void {
  const folder = assetFolder(oldDoc);
  if (!core.fs.isDir(folder.dir)) return;
  const newParent = parentOf(newDoc);
  if (newParent === null) throw new CommandError('NO_PARENT');
  const target = joinNative(newParent, folder.name);
  if (core.fs.tryStat(target)) return;
  moveNoOverwrite(core, folder.dir, target);
}

export const markdownAssetRows: FakeCommandRow[] = [
  {
    name: 'save_markdown_asset',
    args: [arg.string('docPath'), arg.string('name'), arg.base64('data')],
    reply: 'json',
    run: (a, core) => saveAsset(core, a.text('docPath'), a.text('name'), a.text('data')),
  },
  {
    name: 'copy_markdown_asset',
    args: [arg.string('docPath'), arg.string('source')],
    reply: 'json',
    run: (a, core) => copyAsset(core, a.text('docPath'), a.text('source')),
  },
];

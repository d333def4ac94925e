// Path helpers for both separator styles. Windows paths split at "\" and "/";
// other paths at "/" only, where "\" is an ordinary character of a name.

const DRIVE_PATH = /^[A-Za-z]:[\\/]/;

export function isWindowsPath(path: string): boolean {
  return DRIVE_PATH.test(path) || path.startsWith('\\\\');
}

export function pathSeparator(path: string): '\\' | '/' {
  return isWindowsPath(path) ? '\\' : '/';
}

function separatorTest(path: string): (char: string | undefined) => boolean {
  return isWindowsPath(path) ? (char) => char === '/' || char === '\\' : (char) => char === '/';
}

// Without trailing separators; a path made only of separators stays as it is.
export function trimTrailingSeparators(path: string): string {
  const isSeparator = separatorTest(path);
  let end = path.length;
  while (end > 0 && isSeparator(path[end - 1])) end--;
  return end === 0 ? path : path.slice(0, end);
}

function lastSeparatorIndex(path: string): number {
  const isSeparator = separatorTest(path);
  for (let i = path.length - 1; i >= 0; i--) if (isSeparator(path[i])) return i;
  return -1;
}

function parts(path: string): string[] {
  return trimTrailingSeparators(path).split(isWindowsPath(path) ? /[\\/]/ : '/');
}

export function baseName(path: string): string {
  const last = parts(path).at(-1) ?? '';
  return last === '' ? path : last;
}

// Everything before the last separator: "" when there is none, "/" for a top-level entry.
export function folderOf(path: string): string {
  const trimmed = trimTrailingSeparators(path);
  const at = lastSeparatorIndex(trimmed);
  if (at < 0) return '';
  return at === 0 ? trimmed[0]! : trimmed.slice(0, at);
}

export function parentFolderName(path: string): string {
  const all = parts(path);
  return all.length >= 2 ? all[all.length - 2]! : '';
}

export function joinPath(folder: string, name: string): string {
  if (folder === '') return name;
  const trimmed = trimTrailingSeparators(folder);
  // A root made only of separators already ends in one.
  return separatorTest(folder)(trimmed.at(-1)) ? trimmed + name : trimmed + pathSeparator(folder) + name;
}

// The text after the last "." of the base name, lower-cased; "" for ".bashrc" and "README".
export function extensionOf(path: string): string {
  const name = baseName(path);
  const dot = name.lastIndexOf('.');
  return dot <= 0 ? '' : name.slice(dot + 1).toLowerCase();
}

const WEB_ADDRESS = /^https?:\/\//i;

export const UNTITLED_DISPLAY_NAME = '未命名.md';

export function displayName(path: string): string {
  if (WEB_ADDRESS.test(path)) return path.replace(WEB_ADDRESS, '').replace(/\/$/, '');
  if (path === '') return UNTITLED_DISPLAY_NAME;
  return baseName(path);
}

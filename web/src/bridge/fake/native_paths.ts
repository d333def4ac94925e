// Path rules of the native side for POSIX paths: joins, last components, stems and
// extensions, and lexical comparison by components.

export function joinNative(folder: string, name: string): string {
  if (folder === '') return name;
  return folder.endsWith('/') ? folder + name : `${folder}/${name}`;
}

function components(path: string): string[] {
  return path.split('/').filter((part) => part !== '' && part !== '.');
}

// The last component, or null for "/", "" and a path ending in "..".
export function lastComponent(path: string): string | null {
  const last = components(path).at(-1);
  return last === undefined || last === '..' ? null : last;
}

// The parent folder, or null for the root and the empty path; a bare name has the parent "".
export function parentOf(path: string): string | null {
  const parts = components(path);
  if (parts.length === 0) return null;
  const absolute = path.startsWith('/');
  if (parts.length === 1) return absolute ? '/' : '';
  return (absolute ? '/' : '') + parts.slice(0, -1).join('/');
}

// Same path component by component: repeated separators, a trailing one and "." do not count.
export function samePath(a: string, b: string): boolean {
  return a.startsWith('/') === b.startsWith('/') && components(a).join('/') === components(b).join('/');
}

// Stem and extension (with its point); a name whose only "." is its first character has none.
export function splitExtension(name: string): { stem: string; extension: string } {
  const dot = name.lastIndexOf('.');
  if (dot <= 0) return { stem: name, extension: '' };
  return { stem: name.slice(0, dot), extension: name.slice(dot) };
}

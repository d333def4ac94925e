// The material libraries and textures an OBJ file names, read from beside it.

// Only the head of the file is searched for material libraries.
export const OBJ_HEADER_SCAN_BYTES = 1_048_576;

const MTLLIB_LINE = /^[ \t]*mtllib[ \t]+(.+)$/gm;
const TEXTURE_LINE = /^\s*(?:map_\w+|bump|disp|decal|refl|norm)\b(.*)$/gim;
const OPTION_WORD = /^(?:-.*|[-+]?(?:\d+\.?\d*|\.\d+)(?:e[-+]?\d+)?|on|off)$/i;

const slashes = (name: string) => name.replace(/\\/g, '/');

export function baseName(name: string): string {
  return name.slice(name.lastIndexOf('/') + 1);
}

// Names with blanks are tried whole first, then word by word.
export function mtllibCandidates(objText: string): string[] {
  const candidates: string[] = [];
  for (const match of objText.matchAll(MTLLIB_LINE)) {
    const value = slashes(match[1]!.trim());
    if (!value) continue;
    candidates.push(value);
    if (/\s/.test(value)) candidates.push(...value.split(/\s+/));
  }
  return candidates;
}

// The file of each texture statement, its options (-s 1 1 1, -clamp on …) dropped.
export function textureNames(mtlText: string): string[] {
  const names: string[] = [];
  for (const match of mtlText.matchAll(TEXTURE_LINE)) {
    const words = match[1]!.trim().split(/\s+/).filter(Boolean);
    let first = 0;
    while (first < words.length && OPTION_WORD.test(words[first]!)) first++;
    const name = slashes(words.slice(first).join(' '));
    if (name) names.push(name);
  }
  return names;
}

// Absolute names stay; others join the OBJ's folder with the OBJ path's own separator.
export function resolveCompanion(objPath: string, name: string): string {
  if (/^[/\\]/.test(name) || /^[A-Za-z]:/.test(name)) return name;
  const separator = objPath.includes('\\') && !objPath.includes('/') ? '\\' : '/';
  const folder = objPath.slice(0, Math.max(objPath.lastIndexOf('/'), objPath.lastIndexOf('\\')) + 1);
  return folder + name.replace(/\//g, separator);
}

export interface CompanionFile {
  name: string;
  bytes: ArrayBuffer;
}

// Reads every companion that exists; a file that cannot be read is skipped.
export async function collectCompanions(
  objPath: string,
  objBytes: Uint8Array,
  read: (path: string) => Promise<ArrayBuffer>,
): Promise<CompanionFile[]> {
  const taken: CompanionFile[] = [];
  const has = (name: string) => taken.some((file) => file.name === baseName(name));
  const take = async (name: string): Promise<CompanionFile | null> => {
    if (has(name)) return null;
    try {
      const file = { name: baseName(name), bytes: await read(resolveCompanion(objPath, name)) };
      taken.push(file);
      return file;
    } catch {
      return null;
    }
  };
  const head = new TextDecoder().decode(objBytes.subarray(0, OBJ_HEADER_SCAN_BYTES));
  for (const candidate of mtllibCandidates(head)) {
    const library = await take(candidate);
    if (!library) continue;
    for (const texture of textureNames(new TextDecoder().decode(library.bytes))) await take(texture);
  }
  return taken;
}

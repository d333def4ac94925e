import { extensionOf } from '../../documents/paths';
import type { ArchiveEntry } from '../../workers/archive/archive_reader';
import { imageTypeOf } from '../archive/member_preview';

const PREVIEW_EXTENSIONS = new Set(['png', 'jpg', 'jpeg', 'bmp', 'gif', 'webp']);

// The picture member that declares the most bytes, with its type.
export function largestImageMember(entries: readonly ArchiveEntry[]): { path: string; type: string } | null {
  let best: ArchiveEntry | null = null;
  for (const entry of entries) {
    if (entry.dir || !PREVIEW_EXTENSIONS.has(extensionOf(entry.name))) continue;
    if (!best || entry.size > best.size) best = entry;
  }
  return best && { path: best.path, type: imageTypeOf(best.name) ?? 'image/png' };
}

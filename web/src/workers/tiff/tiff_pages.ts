// The page directories of a TIFF file, checked before the decoder walks them: the decoder
// itself follows a directory chain that loops back for ever.

export const TIFF_PIXEL_LIMIT = 120_000_000;
const MAX_PAGES = 4096;

export class TiffFailure extends Error {}

export function countPages(bytes: Uint8Array): number {
  if (bytes.length < 8) throw new TiffFailure('not a TIFF file');
  const order = String.fromCharCode(bytes[0]!, bytes[1]!);
  if (order !== 'II' && order !== 'MM') throw new TiffFailure('not a TIFF file');
  const little = order === 'II';
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (view.getUint16(2, little) !== 42) throw new TiffFailure('not a TIFF file (BigTIFF is not supported)');
  const seen = new Set<number>();
  let offset = view.getUint32(4, little);
  while (offset !== 0) {
    if (seen.has(offset)) throw new TiffFailure('the page chain loops');
    if (seen.size >= MAX_PAGES) throw new TiffFailure('too many pages');
    if (offset + 2 > bytes.length) throw new TiffFailure('a page lies past the end of the file');
    seen.add(offset);
    const entries = view.getUint16(offset, little);
    const next = offset + 2 + entries * 12;
    if (next + 4 > bytes.length) throw new TiffFailure('a page lies past the end of the file');
    offset = view.getUint32(next, little);
  }
  if (seen.size === 0) throw new TiffFailure('the file has no pages');
  return seen.size;
}

export interface PageTags {
  [tag: string]: unknown;
}

const first = (value: unknown): number | null => (Array.isArray(value) && typeof value[0] === 'number' ? value[0] : null);

// The first page that is neither a reduced-size copy nor without pixels.
export function firstFullPage<T extends PageTags>(pages: readonly T[]): T {
  const page = pages.find((candidate) => {
    const width = first(candidate['t256']);
    const height = first(candidate['t257']);
    const reduced = ((first(candidate['t254']) ?? 0) & 1) === 1;
    return width !== null && height !== null && width > 0 && height > 0 && !reduced;
  });
  if (!page) throw new TiffFailure('the file has no full-size page');
  const pixels = first(page['t256'])! * first(page['t257'])!;
  if (pixels > TIFF_PIXEL_LIMIT) throw new TiffFailure(`the page is too large (${pixels} pixels)`);
  return page;
}

import UTIF from 'utif2';
import { encodePng } from './png_encode';
import { countPages, firstFullPage } from './tiff_pages';

export interface DecodedTiff {
  png: Uint8Array;
  width: number;
  height: number;
}

// The first full-size page of a TIFF file as a PNG.
export function tiffToPng(bytes: Uint8Array): DecodedTiff {
  countPages(bytes);
  const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer;
  const pages = UTIF.decode(buffer);
  const page = firstFullPage(pages);
  UTIF.decodeImage(buffer, page);
  const rgba = UTIF.toRGBA8(page);
  if (rgba.length !== page.width * page.height * 4) throw new Error('the page could not be decoded');
  return { png: encodePng(rgba, page.width, page.height), width: page.width, height: page.height };
}

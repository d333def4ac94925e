import { extensionOf } from '../../documents/paths';

// What the view does with each picture type, by extension.

const MIME_BY_EXTENSION: Record<string, string> = {
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  gif: 'image/gif',
  webp: 'image/webp',
  svg: 'image/svg+xml',
  bmp: 'image/bmp',
};

const EDITABLE = new Set(['png', 'jpg', 'jpeg', 'webp', 'bmp']);
const SAVED_IN_PLACE = new Set(['png', 'jpg', 'jpeg']);
const JPEG = new Set(['jpg', 'jpeg']);
const TIFF = new Set(['tif', 'tiff']);

export const imageMime = (path: string): string => MIME_BY_EXTENSION[extensionOf(path)] ?? 'application/octet-stream';

// The web view decodes no TIFF: it is decoded in a worker and shown as PNG.
export const needsTiffDecoder = (path: string): boolean => TIFF.has(extensionOf(path));

export const isEditable = (path: string): boolean => EDITABLE.has(extensionOf(path));

// Save writes the file's own type, so only types the canvas can encode.
export const canSaveInPlace = (path: string): boolean => SAVED_IN_PLACE.has(extensionOf(path));

export interface Encoding {
  mime: 'image/png' | 'image/jpeg';
  extension: 'png' | 'jpg';
  quality?: number;
}

const PNG: Encoding = { mime: 'image/png', extension: 'png' };
const JPEG_ENCODING: Encoding = { mime: 'image/jpeg', extension: 'jpg', quality: 0.92 };

// The encoding of both Save (in place) and Save as: JPEG for JPEG files, PNG for the rest.
export const editEncoding = (path: string): Encoding => (JPEG.has(extensionOf(path)) ? JPEG_ENCODING : PNG);

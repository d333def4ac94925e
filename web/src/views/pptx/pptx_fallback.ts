import { unzipSync } from 'fflate';

// The pictures a deck carries, for when its slides cannot be drawn: image2 before image10.

export interface PackagePicture {
  name: string;
  bytes: Uint8Array;
  type: string;
}

const PICTURE_TYPES: Record<string, string> = {
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  gif: 'image/gif',
  webp: 'image/webp',
  bmp: 'image/bmp',
};

const extension = (name: string) => /\.([^./]+)$/.exec(name)?.[1]?.toLowerCase() ?? '';
const naturalOrder = new Intl.Collator('en', { numeric: true }).compare;

export function packagePictures(bytes: Uint8Array): PackagePicture[] {
  const isPicture = (name: string) => name.startsWith('ppt/media/') && extension(name) in PICTURE_TYPES;
  const members = unzipSync(bytes, { filter: (file) => isPicture(file.name) });
  return Object.keys(members)
    .sort(naturalOrder)
    .map((name) => ({ name, bytes: members[name]!, type: PICTURE_TYPES[extension(name)]! }));
}

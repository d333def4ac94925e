import { unzipSync } from 'fflate';
import { pictureMime } from '../office/package_pictures';

// The pictures a deck carries, for when its slides cannot be drawn: image2 before image10.

export interface PackagePicture {
  name: string;
  bytes: Uint8Array;
  type: string;
}

const naturalOrder = new Intl.Collator('en', { numeric: true }).compare;

export function packagePictures(bytes: Uint8Array): PackagePicture[] {
  const isPicture = (name: string) => name.startsWith('ppt/media/') && pictureMime(name) !== undefined;
  const members = unzipSync(bytes, { filter: (file) => isPicture(file.name) });
  return Object.keys(members)
    .sort(naturalOrder)
    .map((name) => ({ name, bytes: members[name]!, type: pictureMime(name)! }));
}

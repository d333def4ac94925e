import { randomFillSync } from 'node:crypto';

// Pictures for packages above the 256 MiB skeleton limit: three of 105 MB, each with a
// random first megabyte so that no compression could shrink the package below the limit.
export const LARGE_PICTURE_COUNT = 3;
const LARGE_PICTURE_BYTES = 105 * 1024 * 1024;

export function largePicture(): Uint8Array {
  const picture = new Uint8Array(LARGE_PICTURE_BYTES);
  randomFillSync(picture.subarray(0, 1024 * 1024));
  return picture;
}

import { describe, expect, it } from 'vitest';
import { readEmfPlusBitmap } from '../../../src/views/pptx/emf_plus';
import { drawImage, emf, emfRecord, imageObject, PIXEL_FORMAT, plusComment, plusRecord, singleBitmapEmf, solidBitmap } from '../../support/emf_files';

describe('readEmfPlusBitmap', () => {
  it.each([
    {
      name: '24-bit RGB with a padded stride',
      bitmap: { width: 2, height: 1, format: PIXEL_FORMAT.rgb24, stride: 8, pixels: [1, 2, 3, 4, 5, 6, 0xee, 0xee] },
      rgba: [3, 2, 1, 255, 6, 5, 4, 255],
    },
    {
      name: '32-bit RGB ignores the fourth byte',
      bitmap: { width: 1, height: 1, format: PIXEL_FORMAT.rgb32, stride: 4, pixels: [1, 2, 3, 0] },
      rgba: [3, 2, 1, 255],
    },
    {
      name: '32-bit ARGB keeps straight alpha',
      bitmap: { width: 2, height: 1, format: PIXEL_FORMAT.argb, stride: 8, pixels: [10, 20, 30, 128, 1, 2, 3, 0] },
      rgba: [30, 20, 10, 128, 3, 2, 1, 0],
    },
    {
      name: 'premultiplied ARGB is divided by alpha',
      bitmap: { width: 3, height: 1, format: PIXEL_FORMAT.pargb, stride: 12, pixels: [64, 32, 128, 128, 9, 8, 7, 255, 0, 0, 0, 0] },
      rgba: [255, 64, 128, 128, 7, 8, 9, 255, 0, 0, 0, 0],
    },
    {
      name: 'a negative stride stores the rows bottom up',
      bitmap: { width: 1, height: 2, format: PIXEL_FORMAT.rgb24, stride: -4, pixels: [1, 1, 1, 0, 2, 2, 2, 0] },
      rgba: [2, 2, 2, 255, 1, 1, 1, 255],
    },
  ])('$name', ({ bitmap, rgba }) => {
    const read = readEmfPlusBitmap(singleBitmapEmf(bitmap, 3));
    expect(read && { width: read.width, height: read.height, rgba: [...read.rgba] }).toEqual({
      width: bitmap.width,
      height: bitmap.height,
      rgba,
    });
  });

  const solid = solidBitmap(2, 2);
  const tooShortRecord = (() => {
    const bytes = singleBitmapEmf(solid);
    new DataView(bytes.buffer).setUint32(4, 4, true);
    return bytes;
  })();

  it.each([
    { name: 'two bitmaps', bytes: emf(plusComment([imageObject(0, solid), imageObject(1, solid), drawImage(0)])) },
    { name: 'two draws', bytes: emf(plusComment([imageObject(0, solid), drawImage(0), drawImage(0)])) },
    { name: 'no draw', bytes: emf(plusComment([imageObject(0, solid)])) },
    { name: 'a draw of another object', bytes: emf(plusComment([imageObject(0, solid), drawImage(1)])) },
    { name: 'a continued object', bytes: emf(plusComment([imageObject(0, solid, 0x8000), drawImage(0)])) },
    { name: 'an all-transparent picture', bytes: singleBitmapEmf(solidBitmap(2, 2, [9, 9, 9, 0])) },
    { name: 'an EMF record under 8 bytes', bytes: tooShortRecord },
    { name: 'an EMF record past the end', bytes: singleBitmapEmf(solid).subarray(0, 150) },
    { name: 'an EMF+ record under 12 bytes', bytes: emf(plusComment([plusRecord(0x4001, 0, [], 8), imageObject(0, solid), drawImage(0)])) },
    { name: 'a metafile image', bytes: singleBitmapEmf({ ...solid, dataType: 2 }) },
    { name: 'a compressed bitmap', bytes: singleBitmapEmf({ ...solid, bitmapType: 1 }) },
    { name: 'an unknown pixel format', bytes: singleBitmapEmf({ ...solid, format: 0x00030101 }) },
    { name: 'a zero width', bytes: singleBitmapEmf({ ...solid, width: 0 }) },
    { name: 'a width above 8192', bytes: singleBitmapEmf({ ...solid, width: 8193, stride: 8193 * 4 }) },
    { name: 'a stride shorter than a row', bytes: singleBitmapEmf({ ...solid, stride: 4 }) },
    { name: '8192 × 8192 claimed in a few bytes', bytes: singleBitmapEmf({ ...solid, width: 8192, height: 8192, stride: 8192 * 4 }) },
    { name: 'no EMF+ at all', bytes: emf(emfRecord(70, [4, 0, 0, 0, 1, 2, 3, 4])) },
    { name: 'an empty file', bytes: new Uint8Array(0) },
  ])('leaves $name unconverted', ({ bytes }) => {
    expect(readEmfPlusBitmap(bytes)).toBeNull();
  });

  it('converts nothing beyond the pixel budget', () => {
    const bytes = singleBitmapEmf(solid);
    expect(readEmfPlusBitmap(bytes, 3)).toBeNull();
    expect(readEmfPlusBitmap(bytes, 4)?.width).toBe(2);
  });
});

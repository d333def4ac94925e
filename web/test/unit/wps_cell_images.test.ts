import * as CFB from 'cfb';
import { expect, test } from 'vitest';
import { findCellImages } from '../../src/views/sheet/wps_cell_images';
import { quartersPng } from '../support/quarters_png';
import { hostileWorkbook, legacyWorkbook, longWorkbook } from '../support/sheet_view_files';

// A 97-2003 workbook as WPS saves one with cell pictures: the picture package sits in its
// "ETCellImageData" stream beside the workbook stream.
function legacyWithCellImages(pictures: Uint8Array | null): Uint8Array {
  const legacy = CFB.read(legacyWorkbook(), { type: 'array' });
  const container = CFB.utils.cfb_new();
  CFB.utils.cfb_add(container, 'Workbook', Uint8Array.from(CFB.find(legacy, 'Workbook')!.content as ArrayLike<number>));
  if (pictures) CFB.utils.cfb_add(container, 'ETCellImageData', pictures);
  return Uint8Array.from(CFB.write(container, { type: 'array' }) as ArrayLike<number>);
}

test('a legacy workbook\'s cell pictures come from its ETCellImageData package', () => {
  const images = findCellImages(legacyWithCellImages(hostileWorkbook()));
  expect([...images.keys()]).toEqual(['ID_CAT']);
  expect(images.get('ID_CAT')!.mime).toBe('image/png');
  expect(Buffer.compare(images.get('ID_CAT')!.bytes, quartersPng(400, 300))).toBe(0);
});

test.each([
  ['no ETCellImageData stream', legacyWithCellImages(null)],
  ['a package without cellimages.xml', legacyWithCellImages(longWorkbook(3))],
])('%s gives no pictures', (_name, bytes) => {
  expect(findCellImages(bytes).size).toBe(0);
});

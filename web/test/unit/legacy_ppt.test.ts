import { describe, expect, test } from 'vitest';
import { LEGACY_PPT_ERRORS, readLegacyPresentation, withBmpHeader } from '../../src/views/pptx/legacy_ppt';
import { brokenChains, damagedCopies } from '../support/damaged_files';
import { compoundFileOf } from '../support/legacy_doc_files';
import {
  blip,
  container,
  fbse,
  pictureProperties,
  pptFile,
  presentation,
  PptStream,
  slide,
  slidePersist,
  textBytes,
  textChars,
} from '../support/legacy_ppt_files';

function read(bytes: Uint8Array) {
  try {
    return readLegacyPresentation(bytes);
  } catch (error) {
    return `error: ${(error as Error).message}`;
  }
}

const texts = (bytes: Uint8Array) => {
  const answer = read(bytes);
  return typeof answer === 'string' ? answer : answer.slides.map((s) => s.texts);
};

describe('legacy PowerPoint slides', () => {
  test('texts of each slide, decoded and cleaned, without empty, "*" or repeated texts', () => {
    const file = presentation({
      slides: [
        slide(textChars('Hello\rworld '), textBytes('*'), textBytes(''), textChars('Hello\rworld'), textBytes('bytes\x0bline\0')),
        slide(textChars('Second')),
      ],
    });
    expect(texts(file)).toEqual([['Hello\nworld', 'bytes\nline'], ['Second']]);
  });

  test('a title found only in the list\'s placeholder comes first, in order', () => {
    const file = presentation({ slides: [slide(textChars('Body'))], listTexts: [[textChars('Title'), textChars('Subtitle'), textChars('Body')]] });
    expect(texts(file)).toEqual([['Title', 'Subtitle', 'Body']]);
  });

  test('three incremental saves: the newest persist wins', () => {
    const stream = new PptStream();
    stream.add(new Uint8Array(8));
    const document = stream.add(container(0x03e8, [container(0x0ff0, [slidePersist(2)])]));
    let lastEdit = 0;
    for (const version of ['first', 'second', 'third']) {
      const slideOffset = stream.add(slide(textChars(version)));
      const directory = stream.persistDirectory(version === 'first' ? { 1: document, 2: slideOffset } : { 2: slideOffset });
      lastEdit = stream.userEdit(lastEdit, directory);
    }
    expect(texts(pptFile(stream.bytes(), lastEdit))).toEqual([['third']]);
  });

  test('an offsetLastEdit cycle stops at the first repeated offset', () => {
    const stream = new PptStream();
    stream.add(new Uint8Array(8));
    const document = stream.add(container(0x03e8, [container(0x0ff0, [slidePersist(2)])]));
    const slideOffset = stream.add(slide(textChars('looped')));
    const directory = stream.persistDirectory({ 1: document, 2: slideOffset });
    // The edit names itself as the one before it.
    const edit = stream.length;
    stream.userEdit(edit, directory);
    expect(texts(pptFile(stream.bytes(), edit))).toEqual([['looped']]);
  });

  test('a slide whose persist reference points nowhere keeps the list\'s texts', () => {
    const stream = new PptStream();
    stream.add(new Uint8Array(8));
    const document = stream.add(container(0x03e8, [container(0x0ff0, [slidePersist(9), textChars('Only title')])]));
    const edit = stream.userEdit(0, stream.persistDirectory({ 1: document }));
    expect(texts(pptFile(stream.bytes(), edit))).toEqual([['Only title']]);
  });
});

describe('legacy PowerPoint pictures', () => {
  const jpeg = [0xff, 0xd8, 0xff, 0xe0, 1, 2, 3];
  const dib = (() => {
    // A 1 × 1, 24-bit bitmap: info header, then one padded row.
    const bytes = new Uint8Array(40 + 4);
    const view = new DataView(bytes.buffer);
    view.setUint32(0, 40, true);
    view.setInt32(4, 1, true);
    view.setInt32(8, 1, true);
    view.setUint16(12, 1, true);
    view.setUint16(14, 24, true);
    bytes.set([0, 0, 255], 40);
    return bytes;
  })();

  test('slots in store order; one picture used twice on a slide is listed once', async () => {
    const file = presentation({
      slides: [slide(pictureProperties([[260, 1], [390, 1], [260, 0]]), pictureProperties([[0x4104, 3]]))],
      pictures: [
        fbse(blip(0xf01d, jpeg)),
        fbse(blip(0xf01a, [1, 2, 3, 4])),
        fbse(blip(0xf01d, jpeg, true)),
        fbse(null, 0),
        fbse(blip(0xf01f, dib)),
        container(0xf00b, []),
      ],
      picturesStream: blip(0xf01e, [0x89, 0x50, 0x4e, 0x47]),
    });
    const answer = read(file);
    if (typeof answer === 'string') throw new Error(answer);
    expect(answer.slides[0]!.images).toEqual([0, 2]);
    const slots = await Promise.all(answer.pictures.map(async (p) => p && { type: p.type, bytes: [...new Uint8Array(await p.arrayBuffer())] }));
    expect(slots).toEqual([
      // One identifier: 16 bytes and one more are cut.
      { type: 'image/jpeg', bytes: jpeg },
      // A metafile has no picture.
      null,
      // Two identifiers: 33 bytes are cut.
      { type: 'image/jpeg', bytes: jpeg },
      // Read from the "Pictures" stream at foDelay.
      { type: 'image/png', bytes: [0x89, 0x50, 0x4e, 0x47] },
      { type: 'image/bmp', bytes: [...withBmpHeader(dib)] },
      // Not a picture entry.
      null,
    ]);
  });

  test.each([
    ['24-bit, no palette', { headerSize: 40, bitCount: 24, compression: 0, used: 0 }, 54],
    ['8-bit with a full palette', { headerSize: 40, bitCount: 8, compression: 0, used: 0 }, 54 + 0],
    ['bit fields after a 40-byte header', { headerSize: 40, bitCount: 32, compression: 3, used: 0 }, 54 + 12],
  ])('the BMP header of a %s bitmap', (_name, info, pixelOffset) => {
    const dib = new Uint8Array(info.headerSize + 8);
    const view = new DataView(dib.buffer);
    view.setUint32(0, info.headerSize, true);
    view.setUint16(14, info.bitCount, true);
    view.setUint32(16, info.compression, true);
    view.setUint32(32, info.used, true);
    const bmp = new DataView(withBmpHeader(dib).buffer);
    expect([bmp.getUint8(0), bmp.getUint8(1)]).toEqual([0x42, 0x4d]);
    expect(bmp.getUint32(2, true)).toBe(14 + dib.length);
    expect(bmp.getUint32(10, true)).toBe(pixelOffset);
  });
});

describe('legacy PowerPoint failures', () => {
  const noDocument = (() => {
    const stream = new PptStream();
    stream.add(new Uint8Array(8));
    const notDocument = stream.add(slide(textChars('x')));
    const edit = stream.userEdit(0, stream.persistDirectory({ 1: notDocument }));
    return pptFile(stream.bytes(), edit);
  })();
  test.each<[string, Uint8Array, string]>([
    ['a compound file without the document stream', compoundFileOf({ Workbook: new Uint8Array(600) }), LEGACY_PPT_ERRORS.notPowerPoint],
    ['no Current User stream', compoundFileOf({ 'PowerPoint Document': new Uint8Array(100) }), LEGACY_PPT_ERRORS.noCurrentUser],
    ['a Current User stream of 19 bytes', compoundFileOf({ 'PowerPoint Document': new Uint8Array(100), 'Current User': new Uint8Array(19) }), LEGACY_PPT_ERRORS.noCurrentUser],
    ['no UserEditAtom at the current edit', pptFile(new Uint8Array(100), 8), LEGACY_PPT_ERRORS.noUserEdit],
    ['a persist id naming no DocumentContainer', noDocument, LEGACY_PPT_ERRORS.noDocument],
    ['a document without slides', presentation({ slides: [] }), LEGACY_PPT_ERRORS.noSlides],
    ['an encrypted file', presentation({ slides: [slide(textChars('x'))], encrypted: true }), LEGACY_PPT_ERRORS.encrypted],
  ])('%s', (_name, file, text) => {
    expect(read(file)).toBe(`error: ${text}`);
  });

  test('damaged files give an error text or slides, never another exception, quickly', { timeout: 20_000 }, () => {
    const file = presentation({
      slides: [slide(textChars('One '.repeat(200)), pictureProperties([[260, 1]])), slide(textBytes('Two'))],
      listTexts: [[textChars('Title')]],
      pictures: [fbse(blip(0xf01d, new Uint8Array(900).fill(7)))],
    });
    const known = new Set<string>(Object.values(LEGACY_PPT_ERRORS));
    const damaged = [...damagedCopies(file), ...brokenChains(file)];
    for (const bytes of damaged) {
      const answer = read(bytes);
      if (typeof answer === 'string') expect(known.has(answer.slice(7))).toBe(true);
      else expect(Array.isArray(answer.slides)).toBe(true);
    }
  });
});

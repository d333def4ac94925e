import { inflateSync, zipSync } from 'fflate';
import { describe, expect, test } from 'vitest';
import {
  EXPANDS_TOO_FAR,
  guardOfficePackage,
  NOT_A_PACKAGE,
  OFFICE_ZIP_LIMITS,
  TOO_MANY_ENTRIES,
} from '../../src/workers/office_zip_guard';
import { deflatedZeros, rawZip } from '../support/zip_files';

const text = (value: string) => new TextEncoder().encode(value);

const small = zipSync({
  '[Content_Types].xml': text('<Types/>'),
  'word/document.xml': text('<w:document>hello</w:document>'.repeat(50)),
  'word/media/image1.png': [new Uint8Array(100), { level: 0 }],
});

// The inflating and counting cases run against limits scaled down 4,096 times, so that they stay
// quick: 64 KiB per part, 256 KiB in all, three entries; the bomb is 100 KiB of zeros.
const scaled = { entries: 3, member: OFFICE_ZIP_LIMITS.member / 4096, total: OFFICE_ZIP_LIMITS.total / 4096 };
const bombRuns = Math.ceil((100 * 1024) / 258);

test('the hand-written deflate stream inflates to the zeros it claims', () => {
  const zeros = inflateSync(deflatedZeros(1000));
  expect(zeros.length).toBe(1 + 258 * 1000);
  expect(zeros.every((byte) => byte === 0)).toBe(true);
});

test('a well-formed package passes', () => {
  expect(() => guardOfficePackage(small)).not.toThrow();
});

describe('hostile packages fail with their text', () => {
  const bomb = deflatedZeros(bombRuns);
  test.each([
    ['a truncated package', small.subarray(0, small.length - 30), NOT_A_PACKAGE],
    ['a package cut in half', small.subarray(0, small.length >> 1), NOT_A_PACKAGE],
    ['a PNG named as a package', Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 13, 10, 26, 10, ...new Uint8Array(64)]), NOT_A_PACKAGE],
    ['no bytes at all', new Uint8Array(), NOT_A_PACKAGE],
    [
      'a bomb whose headers claim 10 bytes',
      rawZip([{ name: 'word/document.xml', data: bomb, method: 8, declaredSize: 10 }]),
      EXPANDS_TOO_FAR,
    ],
    [
      'pictures that each stay small but together pass the limit for all parts',
      rawZip(
        [1, 2, 3].map((n) => ({ name: `word/media/image${n}.png`, data: bomb, method: 8 as const, declaredSize: 10 })),
      ),
      EXPANDS_TOO_FAR,
    ],
    [
      'a damaged deflate stream',
      rawZip([{ name: 'word/document.xml', data: Uint8Array.from([0xff, 0xff, 0xff, 0xff]), method: 8, declaredSize: 4 }]),
      NOT_A_PACKAGE,
    ],
  ])('%s', (_name, bytes, expected) => {
    expect(() => guardOfficePackage(bytes, scaled)).toThrow(expected);
  });

  test('a part that states more than 256 MiB fails before anything is inflated', () => {
    const stated = rawZip([{ name: 'word/document.xml', data: bomb, method: 8, declaredSize: OFFICE_ZIP_LIMITS.member + 1 }]);
    expect(() => guardOfficePackage(stated)).toThrow(EXPANDS_TOO_FAR);
  });

  test('a picture may pass the per-part limit where any other part may not', () => {
    const picture = rawZip([{ name: 'word/media/big.png', data: bomb, method: 8, declaredSize: 10 }]);
    expect(() => guardOfficePackage(picture, scaled)).not.toThrow();
  });
});

describe('entry counts', () => {
  const empties = (count: number) =>
    rawZip(Array.from({ length: count }, (_, i) => ({ name: `p${i}.xml`, data: new Uint8Array(), method: 0 as const, declaredSize: 0 })));

  test('as many entries as the limit pass, one more fails', () => {
    expect(() => guardOfficePackage(empties(3), scaled)).not.toThrow();
    expect(() => guardOfficePackage(empties(4), scaled)).toThrow(TOO_MANY_ENTRIES);
  });

  test('a directory that states 20,000 entries fails before it is walked', () => {
    expect(() => guardOfficePackage(rawZip([], { statedCount: 20_000 }))).toThrow(TOO_MANY_ENTRIES);
  });

  test('a directory that understates its count is walked, not trusted', () => {
    const lying = rawZip(
      Array.from({ length: 4 }, (_, i) => ({ name: `p${i}`, data: new Uint8Array(), method: 0 as const, declaredSize: 0 })),
      { statedCount: 1 },
    );
    expect(() => guardOfficePackage(lying, scaled)).toThrow(TOO_MANY_ENTRIES);
  });
});

import { describe, expect, test } from 'vitest';
import { findEmbeddedJpeg } from '../../../src/workers/preview/raw_scan';
import { cjpeg, withFrameMarker } from '../../support/jpeg_files';
import { concat } from '../../support/zip_files';

const filler = (length: number, byte = 0x11) => new Uint8Array(length).fill(byte);
const hasStuffing = (jpeg: Uint8Array) => jpeg.some((byte, i) => byte === 0xff && jpeg[i + 1] === 0x00);
const hasRestart = (jpeg: Uint8Array) => jpeg.some((byte, i) => byte === 0xff && jpeg[i + 1]! >= 0xd0 && jpeg[i + 1]! <= 0xd7);

const small = cjpeg(16, 12);
const large = cjpeg(96, 64, [], 2);
const restarts = cjpeg(64, 48, ['-restart', '1'], 3);
const progressive = cjpeg(64, 48, ['-progressive'], 4);

test('the fixtures hold what the scan must step over', () => {
  expect(hasStuffing(large)).toBe(true);
  expect(hasRestart(restarts)).toBe(true);
});

interface ScanCase {
  name: string;
  parts: Uint8Array[];
  // The index in `parts` of the JPEG expected, or null.
  expected: number | null;
  frame?: number;
}

const cases: ScanCase[] = [
  { name: 'a small thumbnail and a large preview: the large one', parts: [filler(300), small, filler(77), large, filler(500)], expected: 3, frame: 0xc0 },
  { name: 'the large preview first', parts: [large, filler(10), small], expected: 0 },
  { name: 'restart markers in the entropy data', parts: [filler(64), restarts, filler(64)], expected: 1, frame: 0xc0 },
  { name: 'a progressive preview', parts: [filler(64), progressive], expected: 1, frame: 0xc2 },
  { name: 'only a lossless JPEG', parts: [filler(64), withFrameMarker(large, 0xc3), filler(64)], expected: null },
  { name: 'a preview cut before its end', parts: [filler(64), large.subarray(0, large.length - 100)], expected: null },
  { name: 'no JPEG at all', parts: [filler(4096)], expected: null },
];

describe('the embedded preview scan', () => {
  test.each(cases)('$name', ({ parts, expected, frame }) => {
    const file = concat(parts);
    const found = findEmbeddedJpeg(file);
    if (expected === null) {
      expect(found).toBeNull();
      return;
    }
    const start = parts.slice(0, expected).reduce((sum, part) => sum + part.length, 0);
    expect(found).toMatchObject({ start, end: start + parts[expected]!.length });
    if (frame !== undefined) expect(found!.frame).toBe(frame);
  });

  test('the frame size comes from the start of frame', () => {
    expect(findEmbeddedJpeg(large)).toMatchObject({ width: 96, height: 64 });
  });

  // Each false start would otherwise walk to the end of the file: quadratic in its size.
  test('a flood of false JPEG starts ends the scan and keeps the best found so far', () => {
    const falseStart = [0xff, 0xd8, 0xff, 0xe0, 0x00, 0x04, 0x00, 0x00];
    const flood = new Uint8Array(4 * 1024 * 1024).map((_, i) => falseStart[i % falseStart.length]!);
    const found = findEmbeddedJpeg(concat([small, flood, large]));
    expect(found).toMatchObject({ start: 0, end: small.length });
  });
});

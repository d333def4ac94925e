import { execFileSync } from 'node:child_process';
import { constants, deflateRawSync, gzipSync, type ZlibOptions } from 'node:zlib';
import { describe, expect, test } from 'vitest';
import { LimitError } from '../../../src/workers/archive/archive_limits';
import { deflateInflatedSize, gzipInflatedSize } from '../../../src/workers/archive/deflate_count';
import { gunzipBounded } from '../../../src/workers/archive/gzip_stream';
import { deflatedZeroMebibytes, gzipAround } from '../../support/archive_files';
import { noise } from '../../support/noise_bytes.ts';

const MIB = 1024 * 1024;
const concat = (...parts: Uint8Array[]) => new Uint8Array(Buffer.concat(parts));

// Text that repeats with changes, so the packer uses every kind of length and distance.
const prose = Buffer.from(Array.from({ length: 20_000 }, (_, i) => `line ${i} of ${i % 7 ? 'ordinary' : 'odd'} text ${(i * 7919) % 1000}\n`).join(''));
const mixed = concat(prose, noise(70_000, 3), new Uint8Array(300_000), prose.subarray(0, 5000));

const packed = [
  { name: 'default level', bytes: gzipSync(mixed) },
  { name: 'stored blocks only', bytes: gzipSync(mixed, { level: 0 }) },
  { name: 'fixed codes only', bytes: gzipSync(mixed, { strategy: constants.Z_FIXED }) },
  { name: 'literals only', bytes: gzipSync(mixed, { strategy: constants.Z_HUFFMAN_ONLY }) },
  { name: 'runs only', bytes: gzipSync(mixed, { strategy: constants.Z_RLE, level: 9 }) },
  { name: 'an empty file', bytes: gzipSync(new Uint8Array(0)), size: 0 },
  { name: 'the gzip tool with a name in the header', bytes: new Uint8Array(execFileSync('gzip', ['-c', '-9', '/etc/services'])), size: execFileSync('cat', ['/etc/services']).length },
  { name: 'two members one after another', bytes: concat(gzipSync(prose), gzipSync(mixed, { level: 1 })), size: prose.length + mixed.length },
];

describe('the inflated size counted without inflating', () => {
  test.each(packed)('$name', ({ bytes, size }) => {
    expect(gzipInflatedSize(bytes, 2 ** 40)).toBe(size ?? mixed.length);
  });

  test.each<{ name: string; options: ZlibOptions }>([
    { name: 'default level', options: {} },
    { name: 'stored blocks only', options: { level: 0 } },
    { name: 'fixed codes only', options: { strategy: constants.Z_FIXED } },
    { name: 'runs only', options: { strategy: constants.Z_RLE, level: 9 } },
  ])('a raw deflate stream, as a ZIP member holds it: $name', ({ options }) => {
    expect(deflateInflatedSize(deflateRawSync(mixed, options), 2 ** 40)).toBe(mixed.length);
  });

  test('a bomb is measured only up to the limit', () => {
    for (const size of [gzipInflatedSize(gzipAround(deflatedZeroMebibytes(1024)), 8 * MIB)!, deflateInflatedSize(deflatedZeroMebibytes(1024), 8 * MIB)!]) {
      expect(size).toBeGreaterThan(8 * MIB);
      expect(size).toBeLessThan(9 * MIB);
    }
  });

  test.each([
    { name: 'cut in the middle', bytes: gzipSync(mixed).subarray(0, 2000) },
    { name: 'a block of the reserved type', bytes: concat(gzipSync(new Uint8Array(0)).subarray(0, 10), new Uint8Array([0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0])) },
    { name: 'a stored block whose length check is wrong', bytes: concat(gzipSync(new Uint8Array(0)).subarray(0, 10), new Uint8Array([0x01, 5, 0, 5, 0, 1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0])) },
  ])('malformed data is left to the inflater: $name', ({ bytes }) => {
    expect(gzipInflatedSize(bytes, 2 ** 40)).toBeNull();
  });
});

describe('bounded gunzip', { timeout: 60_000 }, () => {
  test('reads members written one after another, keeping only what is asked', () => {
    const both = concat(gzipSync(prose), gzipSync(mixed));
    const kept = gunzipBounded(both, 16 * MIB, 'cap', 100);
    expect(kept.total).toBe(prose.length + mixed.length);
    expect(Buffer.from(kept.data).equals(prose.subarray(0, 100))).toBe(true);
    expect(Buffer.from(gunzipBounded(both, 16 * MIB, 'cap').data).equals(concat(prose, mixed))).toBe(true);
  });

  test('a bomb far past a large cap stops with the cap\'s text', () => {
    expect(() => gunzipBounded(gzipAround(deflatedZeroMebibytes(2048)), 1024 * MIB, 'too big')).toThrow(new LimitError('too big'));
  });

  test('highly packed data under the cap is read whole', () => {
    const zeros = gzipAround(deflatedZeroMebibytes(40));
    expect(gunzipBounded(zeros, 64 * MIB, 'too big', 0).total).toBe(40 * MIB);
  });
});

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { unzlibSync } from 'fflate';
import { afterAll, expect, test } from 'vitest';
import { encodePng } from '../../../src/workers/tiff/png_encode';
import { countPages, firstFullPage, TIFF_PIXEL_LIMIT } from '../../../src/workers/tiff/tiff_pages';
import { tiffToPng } from '../../../src/workers/tiff/tiff_to_png';

const dir = mkdtempSync(join(tmpdir(), 'tiru-tiff-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

// A picture made by ImageMagick, written as a TIFF with `options`, and its RGBA pixels as made.
function magickTiff(name: string, options: string[]): { bytes: Uint8Array; rgba: Uint8Array } {
  const path = join(dir, name);
  const picture = ['-size', '48x32', 'gradient:red-blue', '-fill', 'yellow', '-draw', 'rectangle 4,4 20,12', '-alpha', 'off', '-type', 'TrueColor'];
  const rgba = execFileSync('convert', [...picture, ...options, '-write', path, '-depth', '8', 'rgba:-'], { maxBuffer: 1 << 24 });
  return { bytes: readFileSync(path), rgba: new Uint8Array(rgba) };
}

// The pixels of a PNG written by encodePng (no filters).
function pngPixels(png: Uint8Array): { width: number; height: number; rgba: Uint8Array } {
  const view = new DataView(png.buffer, png.byteOffset);
  const width = view.getUint32(16);
  const height = view.getUint32(20);
  const idatLength = view.getUint32(33);
  const raw = unzlibSync(png.subarray(41, 41 + idatLength));
  const rgba = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; y += 1) rgba.set(raw.subarray(y * (width * 4 + 1) + 1, (y + 1) * (width * 4 + 1)), y * width * 4);
  return { width, height, rgba };
}

const maxDifference = (a: Uint8Array, b: Uint8Array) => a.reduce((max, value, i) => Math.max(max, Math.abs(value - b[i]!)), 0);

test.each([
  ['uncompressed', ['-compress', 'None'], 1],
  ['LZW', ['-compress', 'LZW'], 1],
  ['Deflate', ['-compress', 'Zip'], 1],
  ['PackBits', ['-compress', 'RLE'], 1],
  ['JPEG', ['-compress', 'JPEG', '-quality', '95'], 64],
  ['16-bit', ['-depth', '16', '-compress', 'LZW'], 1],
  ['with alpha', ['-alpha', 'on', '-channel', 'A', '-evaluate', 'set', '50%', '+channel', '-compress', 'LZW'], 1],
])('a %s TIFF becomes a PNG of the same pixels', { timeout: 30_000 }, (name, options, tolerance) => {
  const { bytes, rgba } = magickTiff(`${name}.tif`, options as string[]);
  const decoded = tiffToPng(bytes);
  expect([decoded.width, decoded.height]).toEqual([48, 32]);
  const png = pngPixels(decoded.png);
  expect([png.width, png.height]).toEqual([48, 32]);
  expect(maxDifference(png.rgba, rgba)).toBeLessThanOrEqual(tolerance);
});

test('the first full-size page is shown, not a reduced copy before it', () => {
  const thumb = { t254: [1], t256: [10], t257: [10] };
  const page = { t254: [0], t256: [400], t257: [300] };
  expect(firstFullPage([thumb, page])).toBe(page);
  expect(() => firstFullPage([thumb])).toThrow('no full-size page');
});

test('pages above 120,000,000 pixels are refused before decoding', () => {
  expect(() => firstFullPage([{ t256: [100_000], t257: [100_000] }])).toThrow('too large');
  expect(firstFullPage([{ t256: [TIFF_PIXEL_LIMIT], t257: [1] }])).toBeTruthy();
});

// A little-endian TIFF header and `pages` empty directories chained in order; `loopTo` makes
// the last one point back.
function chain(pages: number, loopTo: number | null): Uint8Array {
  const bytes = new Uint8Array(8 + pages * 6);
  const view = new DataView(bytes.buffer);
  bytes.set([0x49, 0x49, 42, 0]);
  view.setUint32(4, 8, true);
  for (let i = 0; i < pages; i += 1) {
    const at = 8 + i * 6;
    const last = i === pages - 1;
    view.setUint32(at + 2, last ? (loopTo === null ? 0 : 8 + loopTo * 6) : at + 6, true);
  }
  return bytes;
}

test.each([
  ['a chain of three pages', chain(3, null), 3],
  ['a chain that loops', chain(3, 1), 'loops'],
  ['a page past the end', Uint8Array.from([0x49, 0x49, 42, 0, 0xff, 0, 0, 0]), 'past the end'],
  ['a BigTIFF', Uint8Array.from([0x49, 0x49, 43, 0, 8, 0, 0, 0]), 'not a TIFF'],
  ['a text file', new TextEncoder().encode('hello there'), 'not a TIFF'],
  ['an empty file', new Uint8Array(), 'not a TIFF'],
])('page chain: %s', (_name, bytes, expected) => {
  if (typeof expected === 'number') expect(countPages(bytes)).toBe(expected);
  else expect(() => countPages(bytes)).toThrow(expected);
});

test('a looping TIFF fails at once instead of hanging the decoder', { timeout: 30_000 }, () => {
  const { bytes } = magickTiff('loop.tif', ['-compress', 'None']);
  const view = new DataView(bytes.buffer, bytes.byteOffset);
  const first = view.getUint32(4, bytes[0] === 0x49);
  const entries = view.getUint16(first, bytes[0] === 0x49);
  view.setUint32(first + 2 + entries * 12, first, bytes[0] === 0x49);
  expect(() => tiffToPng(bytes)).toThrow('loops');
});

test('the PNG encoder writes what a decoder reads back', { timeout: 30_000 }, () => {
  const rgba = Uint8Array.from({ length: 3 * 2 * 4 }, (_, i) => (i * 37) & 255);
  const png = encodePng(rgba, 3, 2);
  expect(pngPixels(png)).toEqual({ width: 3, height: 2, rgba });
  const identified = execFileSync('identify', ['-format', '%w %h %m', 'png:-'], { input: png }).toString();
  expect(identified).toBe('3 2 PNG');
});

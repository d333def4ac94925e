import { writePsd } from 'ag-psd';
import { describe, expect, test } from 'vitest';
import { largestImageMember } from '../../../src/views/embedded_preview/cdr_package';
import { decodePsdComposite, PSD_TOO_LARGE } from '../../../src/workers/preview/psd_decode';

const entry = (path: string, size: number, dir = false) => ({ path, name: path.slice(path.lastIndexOf('/') + 1), size, dir });

function psd(width: number, height: number, withComposite: boolean): Uint8Array {
  const data = new Uint8ClampedArray(width * height * 4);
  for (let i = 0; i < data.length; i += 4) data.set([200, 30, 60, 255], i);
  const bytes = writePsd({ width, height, children: [], ...(withComposite ? { imageData: { width, height, data } } : {}) });
  return new Uint8Array(bytes);
}

// Where the image data section starts: after the header and three length-prefixed sections.
function compositeStart(bytes: Uint8Array): number {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let at = 26;
  for (let section = 0; section < 3; section++) at += 4 + view.getUint32(at);
  return at;
}

// The header's height and width, as a crafted file might state them.
function withDeclaredSize(bytes: Uint8Array, width: number, height: number): Uint8Array {
  const copy = bytes.slice();
  const view = new DataView(copy.buffer);
  view.setUint32(14, height);
  view.setUint32(18, width);
  return copy;
}

describe('PSD composites', () => {
  test('a PSD written by ag-psd gives its composite pixels', () => {
    const composite = decodePsdComposite(psd(5, 3, true));
    expect(composite).toMatchObject({ width: 5, height: 3 });
    expect(Array.from(composite!.pixels.subarray(0, 4))).toEqual([200, 30, 60, 255]);
  });

  test('a PSD saved without its image data section gives no composite', () => {
    const whole = psd(5, 3, true);
    const outcome = (() => {
      try {
        return decodePsdComposite(whole.subarray(0, compositeStart(whole))) ? 'composite' : 'none';
      } catch {
        return 'failed';
      }
    })();
    expect(outcome).not.toBe('composite');
  });

  test.each([
    { name: '30,000 × 30,000', width: 30_000, height: 30_000 },
    { name: 'just above 64,000,000 pixels', width: 8001, height: 8000 },
  ])('a header declaring $name fails before decoding', ({ width, height }) => {
    expect(() => decodePsdComposite(withDeclaredSize(psd(5, 3, true), width, height))).toThrow(PSD_TOO_LARGE);
  });

  test('bytes that are no PSD fail', () => {
    expect(() => decodePsdComposite(new TextEncoder().encode('not a photoshop file at all'))).toThrow(/not a PSD/);
  });
});

describe('CorelDRAW preview member', () => {
  test.each([
    { name: 'the page preview over the thumbnail', entries: [entry('metadata/thumbnails/thumbnail.bmp', 900), entry('previews/page1.png', 40_000)], expected: { path: 'previews/page1.png', type: 'image/png' } },
    { name: 'extensions in any case', entries: [entry('previews/PAGE.JPG', 10)], expected: { path: 'previews/PAGE.JPG', type: 'image/jpeg' } },
    { name: 'no picture member', entries: [entry('content/root.dat', 99), entry('previews', 0, true)], expected: null },
    { name: 'folders named like pictures are not members', entries: [entry('big.png', 0, true), entry('a.gif', 3)], expected: { path: 'a.gif', type: 'image/gif' } },
  ])('$name', ({ entries, expected }) => {
    expect(largestImageMember(entries)).toEqual(expected);
  });
});

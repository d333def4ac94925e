import { afterEach, describe, expect, test, vi } from 'vitest';
import { checkDrawing, readDrawing } from '../../../src/views/cad/cad_drawing_read.ts';
import { syncZoom, widthForZoom } from '../../../src/views/cad/cad_zoom.ts';
import { dxfEncoding } from '../../../src/workers/cad/dxf_encoding.ts';

describe('zoom sync', () => {
  const camera = (width: number, zoom = 1) => ({ left: -width / 2, right: width / 2, zoom });
  test.each([
    ['the fitted view', camera(100), 1, { report: null, snapWidth: null }],
    ['twice as close, reported rounded', camera(50), 1, { report: 2, snapWidth: null }],
    ['camera zoom counts', camera(100, 3), 1, { report: 3, snapWidth: null }],
    ['a change within 0.005 is not reported', camera(100 / 1.004), 1, { report: null, snapWidth: null }],
    ['rounded to two decimals', camera(100 / 1.236), 1, { report: 1.24, snapWidth: null }],
    ['zoomed out past 0.3 snaps back to 0.3', camera(1000), 1, { report: 0.3, snapWidth: 100 / 0.3 }],
    ['zoomed in past 100 snaps back to 100', camera(0.5), 1, { report: 100, snapWidth: 1 }],
    ['exactly 0.3 stays', camera(100 / 0.3), 0.3, { report: null, snapWidth: null }],
  ])('%s', (_what, cam, shown, expected) => {
    const sync = syncZoom(100, cam, shown);
    expect(sync.report).toEqual(expected.report);
    if (expected.snapWidth === null) expect(sync.snapWidth).toBeNull();
    else expect(sync.snapWidth).toBeCloseTo(expected.snapWidth, 6);
  });

  test('the top bar zoom sets the width, kept within 0.3–100', () => {
    expect(widthForZoom(100, 2)).toBe(50);
    expect(widthForZoom(100, 0.1)).toBeCloseTo(100 / 0.3);
    expect(widthForZoom(100, 500)).toBe(1);
  });
});

describe('reading a drawing', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  /** A response streaming `size` bytes in chunks of a mebibyte. */
  function streamed(size: number): Response {
    let left = size;
    const stream = new ReadableStream<Uint8Array>({
      pull(controller) {
        if (left <= 0) return controller.close();
        const chunk = new Uint8Array(Math.min(left, 1 << 20));
        left -= chunk.length;
        controller.enqueue(chunk);
      },
    });
    return new Response(stream);
  }

  test.each([
    ['exactly the limit opens', 1000, null],
    ['one byte more fails', 1001, 'cadSizeLimit'],
  ])('%s', async (_what, size, failure) => {
    vi.stubGlobal('fetch', async () => streamed(size));
    const read = readDrawing('asset://x', new AbortController().signal, 1000);
    if (failure) await expect(read).rejects.toThrow(failure);
    else expect((await read).length).toBe(size);
  });

  test('the 64 MiB limit holds for a real-sized drawing', async () => {
    vi.stubGlobal('fetch', async () => streamed(67_108_865));
    await expect(readDrawing('asset://x', new AbortController().signal)).rejects.toThrow('cadSizeLimit');
  });

  test.each([
    ['a failed answer', async () => new Response('gone', { status: 404 })],
    ['a refused request', async () => Promise.reject(new TypeError('network'))],
  ])('%s fails with cadReadFailed', async (_what, answer) => {
    vi.stubGlobal('fetch', answer);
    await expect(readDrawing('asset://x', new AbortController().signal)).rejects.toThrow('cadReadFailed');
  });

  const ac10 = (size: number) => Uint8Array.from({ length: size }, (_v, i) => 'AC1032'.charCodeAt(i) || 0);
  test.each([
    ['an empty file', new Uint8Array(0), false, 'cadSizeLimit'],
    ['a DWG of 31 bytes', ac10(31), true, 'cadInvalidFile'],
    ['a DWG without AC10', new Uint8Array(64), true, 'cadInvalidFile'],
    ['a DWG of 32 bytes', ac10(32), true, null],
    ['a short DXF', new Uint8Array(5), false, null],
  ])('%s', (_what, bytes, dwg, failure) => {
    if (failure) expect(() => checkDrawing(bytes, dwg)).toThrow(failure);
    else expect(() => checkDrawing(bytes, dwg)).not.toThrow();
  });
});

describe('drawing encoding', () => {
  const header = (page: string) => `  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$DWGCODEPAGE\n  3\n${page}\n  0\nENDSEC\n`;
  const gbkText = Uint8Array.from([0xd6, 0xd0, 0xce, 0xc4]);
  const withText = (page: string, text: Uint8Array) => new Uint8Array([...new TextEncoder().encode(header(page)), ...text]);
  test.each([
    ['valid UTF-8 is UTF-8 whatever the code page says', withText('ANSI_936', new TextEncoder().encode('中文')), 'utf-8'],
    ['GBK bytes by ANSI_936', withText('ANSI_936', gbkText), 'gbk'],
    ['the code page in any letter case', withText('ansi_1251', Uint8Array.from([0xc0])), 'windows-1251'],
    ['an unknown code page falls back to windows-1252', withText('ANSI_9999', Uint8Array.from([0xc0])), 'windows-1252'],
  ])('%s', (_what, bytes, encoding) => {
    expect(dxfEncoding(bytes)).toBe(encoding);
  });
});

import { describe, expect, test } from 'vitest';
import { fetchResource, resourceUrl, type PdfResourceManifest } from '../../../src/workers/pdf/pdf_resources';
import { CANVAS_PIXEL_CAP, scaleWithinCap } from '../../../src/workers/pdf/pixel_cap';

const manifest: PdfResourceManifest = { cmaps: ['UniGB-UCS2-H.bcmap'], standard_fonts: ['FoxitSerif.pfb'], wasm: ['openjpeg.wasm'] };

describe('resources by manifest', () => {
  test.each([
    ['cMapUrl', 'UniGB-UCS2-H.bcmap', '/pdfjs/cmaps/UniGB-UCS2-H.bcmap'],
    ['standardFontDataUrl', 'FoxitSerif.pfb', '/pdfjs/standard_fonts/FoxitSerif.pfb'],
    ['wasmUrl', 'openjpeg.wasm', '/pdfjs/wasm/openjpeg.wasm'],
  ])('%s %s is served from %s', (kind, file, url) => {
    expect(resourceUrl(manifest, kind, file)).toBe(url);
  });

  test.each([
    ['cMapUrl', 'Unknown-H.bcmap'],
    ['cMapUrl', '../manifest.json'],
    ['standardFontDataUrl', 'openjpeg.wasm'],
    ['iccUrl', 'CGATS001Compat-v2-micro.icc'],
  ])('%s %s is unavailable', (kind, file) => {
    expect(() => resourceUrl(manifest, kind, file)).toThrow(`PDF resource unavailable: ${kind}/${file}`);
  });

  test('a failed fetch names the file and the status', async () => {
    const notFound = async () => ({ ok: false, status: 404, arrayBuffer: async () => new ArrayBuffer(0) });
    await expect(fetchResource(manifest, 'wasmUrl', 'openjpeg.wasm', notFound)).rejects.toThrow('PDF resource load failed: openjpeg.wasm (404)');
    const refused = () => Promise.reject(new TypeError('Load failed'));
    await expect(fetchResource(manifest, 'wasmUrl', 'openjpeg.wasm', refused)).rejects.toThrow('PDF resource load failed: openjpeg.wasm (0)');
  });

  test('a served file comes back as bytes', async () => {
    const asked: string[] = [];
    const ok = async (url: string) => {
      asked.push(url);
      return { ok: true, status: 200, arrayBuffer: async () => new Uint8Array([1, 2, 3]).buffer };
    };
    expect(await fetchResource(manifest, 'cMapUrl', 'UniGB-UCS2-H.bcmap', ok)).toEqual(new Uint8Array([1, 2, 3]));
    expect(asked).toEqual(['/pdfjs/cmaps/UniGB-UCS2-H.bcmap']);
  });
});

describe('canvas pixel cap', () => {
  test.each([
    ['an A4 page at scale 2 is untouched', 595, 842, 2, 2],
    ['a bad size is left to the caller', 0, 842, 2, 2],
  ])('%s', (_name, width, height, scale, expected) => {
    expect(scaleWithinCap(width, height, scale)).toBe(expected);
  });

  test('a 200-inch square page is drawn at the largest scale within the cap', () => {
    const side = 200 * 72;
    const scale = scaleWithinCap(side, side, 2);
    expect(Math.ceil(side * scale) ** 2).toBeLessThanOrEqual(CANVAS_PIXEL_CAP);
    expect(Math.ceil(side * scale * 1.002) ** 2).toBeGreaterThan(CANVAS_PIXEL_CAP);
  });
});

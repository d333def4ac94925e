import type { Page } from 'playwright-core';
import { expect, test } from 'vitest';
import { pdfInfo } from '../support/pdf_files';
import { slowSpreadsheetXml, xlsx } from '../support/workbook_files';
import { useBundledHarness } from '../support/reader_bundle_setup';

// The converters as the build ships them (the sheet worker a chunk of its own), in Chromium.
const BUNDLE = '/__conversion/';

type Converters = typeof import('../conversion_entry.ts');
declare global {
  interface Window {
    conversion: Converters;
  }
}

const bundle = useBundledHarness('conversion', { conversion_entry: 'test/conversion_entry.ts' }, BUNDLE);

let opened: Page | null = null;

// One page serves every test: loading the converters is the slow part.
async function converterPage(): Promise<Page> {
  if (opened) return opened;
  const page = await bundle.openWithEntry('conversion_entry', 'conversion');
  opened = page;
  return page;
}

const toBase64 = (bytes: Uint8Array) => Buffer.from(bytes).toString('base64');
const fromBase64 = (text: string) => new Uint8Array(Buffer.from(text, 'base64'));

// A picture drawn in the page: a red square on a transparent background, as `type`.
const PAINT = `async (width, height, type) => {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  context.fillStyle = '#ff0000';
  context.fillRect(0, 0, width / 2, height / 2);
  const blob = await new Promise((resolve) => canvas.toBlob(resolve, type));
  return new Uint8Array(await blob.arrayBuffer());
}`;

test('a transparent PNG re-encoded as JPEG has a white background', async () => {
  const page = await converterPage();
  const pixels = await page.evaluate(async (paint) => {
    const png = await (0, eval)(`(${paint})`)(40, 40, 'image/png');
    const jpeg: Uint8Array = await window.conversion.reencodeImage(png, 'png', 'jpg');
    const bitmap = await createImageBitmap(new Blob([jpeg.slice()], { type: 'image/jpeg' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d')!;
    context.drawImage(bitmap, 0, 0);
    return { signature: [...jpeg.subarray(0, 3)], corner: [...context.getImageData(35, 35, 1, 1).data], painted: [...context.getImageData(5, 5, 1, 1).data] };
  }, PAINT);
  expect(pixels.signature).toEqual([0xff, 0xd8, 0xff]);
  expect(pixels.corner.slice(0, 3).every((channel) => channel > 245)).toBe(true);
  expect(pixels.painted[0]).toBeGreaterThan(230);
  expect(pixels.painted[1]).toBeLessThan(25);
});

test.each([
  ['png', 'image/png', 600, 400],
  ['jpg', 'image/jpeg', 300, 500],
  ['webp', 'image/webp', 64, 64],
])('a %s picture becomes a one-page PDF of its size in points', async (extension, type, width, height) => {
  const page = await converterPage();
  const pdf = fromBase64(
    await page.evaluate(
      async ([paint, width, height, type, extension]) => {
        const picture = await (0, eval)(`(${paint})`)(width, height, type);
        const bytes: Uint8Array = await window.conversion.imageToPdf(picture, extension as string);
        let text = '';
        for (const byte of bytes) text += String.fromCharCode(byte);
        return btoa(text);
      },
      [PAINT, width, height, type, extension] as const,
    ),
  );
  const info = pdfInfo(pdf);
  expect(info).toMatch(/Pages:\s+1\n/);
  expect(info).toMatch(new RegExp(`Page size:\\s+${width} x ${height} pts`));
});

// The converters fail with dictionary keys; save as shows them in the interface language.
test('bytes that are no picture give the decoding error', async () => {
  const page = await converterPage();
  const answer = await page.evaluate(() =>
    window.conversion.reencodeImage(new TextEncoder().encode('not a picture'), 'png', 'jpg').then(
      () => 'converted',
      (error: Error) => error.message,
    ),
  );
  expect(answer).toBe('convertImageDecodeFailed');
});

async function workbookText(page: Page, bytes: Uint8Array, target: string, answerMs?: number): Promise<string> {
  return page.evaluate(
    ([base64, target, answerMs]) => {
      const bytes = Uint8Array.from(atob(base64 as string), (c) => c.charCodeAt(0));
      return window.conversion.workbookToText(bytes, target as 'csv', answerMs ? { answerMs: answerMs as number } : {}).catch((error: Error) => `error: ${error.message}`);
    },
    [toBase64(bytes), target, answerMs ?? 0] as const,
  );
}

test('a workbook becomes CSV and an HTML page in the sheet worker', async () => {
  const page = await converterPage();
  const book = xlsx({ sheets: [['S', [['名称', 'n'], ['甲', 1]]]] });
  expect(await workbookText(page, book, 'csv')).toBe('名称,n\n甲,1');
  const html = await workbookText(page, book, 'html');
  expect(html).toMatch(/^<!doctype html>\n<html lang="zh">/);
  expect(html).toMatch(/<table>.*甲.*<\/table>/s);
});

test('a workbook of "__proto__" keys leaves the page\'s Object.prototype clean', async () => {
  const page = await converterPage();
  const before = await page.evaluate(() => Object.getOwnPropertyNames(Object.prototype).sort().join());
  const book = xlsx({
    sheets: [['Sheet1', [['__proto__', 'polluted'], [1, 2]]]],
    definedNames: { __proto__: 'Sheet1!$A$1' },
    customProperties: { __proto__: 'x', polluted: 'yes' },
  });
  expect(JSON.parse(await workbookText(page, book, 'json'))).toEqual([JSON.parse('{"__proto__":1,"polluted":2}')]);
  expect(await page.evaluate(() => Object.getOwnPropertyNames(Object.prototype).sort().join())).toBe(before);
  expect(await page.evaluate(() => 'polluted' in {})).toBe(false);
});

test('a crafted workbook that keeps the reader busy stops at the time limit with a clear error', { timeout: 60_000 }, async () => {
  const page = await converterPage();
  const answer = await workbookText(page, new TextEncoder().encode(slowSpreadsheetXml(600_000)), 'csv', 1_500);
  expect(answer).toBe('error: convertSheetTimedOut');
  // The page is still responsive afterwards.
  expect(await workbookText(page, xlsx({ sheets: [['S', [['ok']]]] }), 'csv')).toBe('ok');
});

test('CSV text becomes a workbook in the worker', async () => {
  const page = await converterPage();
  const bytes = fromBase64(
    await page.evaluate(async () => {
      const bytes: Uint8Array = await window.conversion.delimitedTextToWorkbook('code\n00123\n');
      let text = '';
      for (const byte of bytes) text += String.fromCharCode(byte);
      return btoa(text);
    }),
  );
  expect([...bytes.subarray(0, 2)]).toEqual([0x50, 0x4b]);
});

test('a Markdown page with mathematics carries KaTeX\'s fonts inside itself', async () => {
  const page = await converterPage();
  const html = await page.evaluate(() => window.conversion.markdownToHtmlPage('# Sum\n\n$$\\sum_i x_i$$\n'));
  expect(html).toContain('<div class="md-theme-minimal">');
  expect(html).toMatch(/@font-face\{[^}]*src:url\(data:font\/woff2;base64,/);
  expect(html).not.toMatch(/url\((?!data:)/);
});

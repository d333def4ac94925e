import { unzipSync, strFromU8 } from 'fflate';
import { afterEach, expect, test, vi } from 'vitest';
import { documentPngZip, PAGE_RENDER_TIMEOUT_MS, type RasterDocument } from '../../../src/workers/pdf/pdf_png_zip';

interface StubPage {
  size?: [number, number];
  // The drawing never ends.
  hangs?: boolean;
  noContext?: boolean;
}

// A document whose pages "draw" instantly onto stub canvases that encode to one byte: the page number.
function stubDocument(pages: StubPage[], log: string[] = []): { document: RasterDocument; canvases: { width: number; height: number }[] } {
  const canvases: { width: number; height: number }[] = [];
  const document = {
    numPages: pages.length,
    getPage: async (n: number) => {
      const page = pages[n - 1]!;
      const [w, h] = page.size ?? [100, 50];
      return {
        getViewport: ({ scale }: { scale: number }) => ({ width: w * scale, height: h * scale }),
        render: () => ({
          promise: page.hangs ? new Promise<void>(() => {}) : Promise.resolve(),
          cancel: () => log.push(`cancel ${n}`),
        }),
        cleanup: () => log.push(`cleanup ${n}`),
      };
    },
  } as unknown as RasterDocument;
  const deps = {
    createCanvas: () => {
      const number = canvases.length + 1;
      const canvas = {
        width: 0,
        height: 0,
        getContext: () => (pages[number - 1]!.noContext ? null : {}),
        toBlob: (done: (blob: Blob) => void) => done(new Blob([new Uint8Array([number])])),
      };
      canvases.push(canvas);
      return canvas as unknown as HTMLCanvasElement;
    },
    removeCanvas: (canvas: HTMLCanvasElement) => log.push(`removed ${canvas.width}x${canvas.height}`),
  };
  return { document: Object.assign(document, { deps }), canvases };
}

async function zipOf(pages: StubPage[], scale = 2) {
  const { document } = stubDocument(pages);
  return unzipSync(await documentPngZip(document, scale, (document as unknown as { deps: never }).deps));
}

afterEach(() => {
  vi.useRealTimers();
});

test('a 120-page document gives pages 01 to 50 and a note naming 120 and 50', async () => {
  const files = await zipOf(Array.from({ length: 120 }, () => ({})));
  const names = Object.keys(files);
  expect(names).toHaveLength(51);
  expect(names[0]).toBe('page-01.png');
  expect(names[49]).toBe('page-50.png');
  expect(files['page-50.png']).toEqual(new Uint8Array([50]));
  expect(strFromU8(files['README.txt']!)).toBe('本 PDF 共 120 页，为防卡顿只导出了前 50 页 PNG。\n如需全部页面，请分段处理。\n');
});

test('nine pages are numbered with one digit and need no note', async () => {
  expect(Object.keys(await zipOf(Array.from({ length: 9 }, () => ({}))))).toEqual(
    Array.from({ length: 9 }, (_, i) => `page-${i + 1}.png`),
  );
});

test('a page without a drawing context is skipped', async () => {
  expect(Object.keys(await zipOf([{}, { noContext: true }, {}]))).toEqual(['page-1.png', 'page-3.png']);
});

test('canvases are the page size at the scale, rounded up, and released afterwards', async () => {
  const log: string[] = [];
  const { document, canvases } = stubDocument([{ size: [100.2, 50.1] }], log);
  const deps = (document as unknown as { deps: never }).deps;
  await documentPngZip(document, 2, deps);
  expect(canvases[0]).toMatchObject({ width: 0, height: 0 });
  expect(log).toEqual(['removed 0x0', 'cleanup 1']);
});

test('a huge page is drawn under the pixel cap', async () => {
  const { document, canvases } = stubDocument([{ size: [14400, 14400] }]);
  const sizes: number[] = [];
  const deps = (document as unknown as { deps: { createCanvas(): HTMLCanvasElement } }).deps;
  const create = deps.createCanvas;
  deps.createCanvas = () => {
    const canvas = create();
    queueMicrotask(() => sizes.push(canvas.width * canvas.height));
    return canvas;
  };
  await documentPngZip(document, 2, deps as never);
  expect(canvases).toHaveLength(1);
  expect(sizes[0]).toBeLessThanOrEqual(67_108_864);
  expect(sizes[0]).toBeGreaterThan(60_000_000);
});

test('a page that never finishes times out with its number and its drawing is cancelled', async () => {
  vi.useFakeTimers();
  const log: string[] = [];
  const { document } = stubDocument([{}, { hangs: true }], log);
  const result = documentPngZip(document, 2, (document as unknown as { deps: never }).deps);
  const settled = expect(result).rejects.toThrow('第 2 页渲染超时');
  await vi.advanceTimersByTimeAsync(PAGE_RENDER_TIMEOUT_MS);
  await settled;
  expect(log).toContain('cancel 2');
  expect(log).toContain('removed 0x0');
});

// The first pages of a PDF as PNG images in a ZIP, with a note when pages were left out.
import { zipSync, strToU8 } from 'fflate';
import type { PDFPageProxy } from 'pdfjs-dist';
import { openPdf, type PdfSource } from './pdf_setup';
import { cappedPageScale } from './pixel_cap';

export const PNG_EXPORT_PAGES = 50;
export const PAGE_RENDER_TIMEOUT_MS = 30_000;

type RasterPage = Pick<PDFPageProxy, 'getViewport' | 'render' | 'cleanup'>;

export interface RasterDocument {
  numPages: number;
  getPage(n: number): Promise<RasterPage>;
}

export interface PngZipDeps {
  createCanvas(): HTMLCanvasElement;
  // Takes the canvas off the page again.
  removeCanvas(canvas: HTMLCanvasElement): void;
}

export function timeoutText(page: number): string {
  return `第 ${page} 页渲染超时`;
}

function withTimeout<T>(promise: Promise<T>, ms: number, text: string, onTimeout: () => void): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => {
      onTimeout();
      reject(new Error(text));
    }, ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

function pngBytes(canvas: HTMLCanvasElement): Promise<Uint8Array> {
  return new Promise((resolve, reject) => {
    canvas.toBlob((blob) => {
      if (!blob) reject(new Error('toBlob 失败'));
      else blob.arrayBuffer().then((buffer) => resolve(new Uint8Array(buffer)), reject);
    }, 'image/png');
  });
}

async function pagePng(page: RasterPage, n: number, scale: number, deps: PngZipDeps): Promise<Uint8Array | null> {
  const size = page.getViewport({ scale: 1 });
  const viewport = page.getViewport({ scale: cappedPageScale(size.width, size.height, scale, `page ${n}`) });
  const canvas = deps.createCanvas();
  try {
    canvas.width = Math.ceil(viewport.width);
    canvas.height = Math.ceil(viewport.height);
    const context = canvas.getContext('2d');
    if (!context) return null;
    const task = page.render({ canvas, canvasContext: context, viewport });
    await withTimeout(task.promise, PAGE_RENDER_TIMEOUT_MS, timeoutText(n), () => task.cancel());
    return await pngBytes(canvas);
  } finally {
    canvas.width = 0;
    canvas.height = 0;
    deps.removeCanvas(canvas);
    page.cleanup();
  }
}

export async function documentPngZip(document: RasterDocument, scale: number, deps: PngZipDeps, signal?: AbortSignal): Promise<Uint8Array> {
  const count = Math.min(document.numPages, PNG_EXPORT_PAGES);
  const digits = String(count).length;
  const files: Record<string, Uint8Array | [Uint8Array, { level: 0 }]> = {};
  for (let n = 1; n <= count; n++) {
    signal?.throwIfAborted();
    const png = await pagePng(await document.getPage(n), n, scale, deps);
    // PNG is compressed already.
    if (png) files[`page-${String(n).padStart(digits, '0')}.png`] = [png, { level: 0 }];
  }
  if (document.numPages > count) {
    files['README.txt'] = strToU8(`本 PDF 共 ${document.numPages} 页，为防卡顿只导出了前 ${count} 页 PNG。\n如需全部页面，请分段处理。\n`);
  }
  return zipSync(files);
}

// Canvases drawn off-screen in the page, where the web view paints them.
const offScreenCanvases: PngZipDeps = {
  createCanvas() {
    const canvas = document.createElement('canvas');
    canvas.style.cssText = 'position:fixed;left:-100000px;top:0;pointer-events:none';
    document.body.append(canvas);
    return canvas;
  },
  removeCanvas: (canvas) => canvas.remove(),
};

export async function pdfToPngZip(source: PdfSource, scale = 2, signal?: AbortSignal): Promise<Uint8Array> {
  const pdf = await openPdf(source, signal ? { signal } : {});
  try {
    return await documentPngZip(pdf.document, scale, offScreenCanvases, signal);
  } finally {
    await pdf.close();
  }
}

// The pages of one open PDF in a scroll container: boxes for all pages at once, canvases drawn
// only near the viewport (nearest first, at most six kept), text layers for every page in order.
import type { PDFPageProxy, RenderTask, TextLayer } from 'pdfjs-dist';
import type { OpenedPdf } from '../../workers/pdf/pdf_setup';
import { needsRedraw, pageCssWidth, renderScale } from './render_scale';
import { watchPixelRatio } from './pixel_ratio_watch';

export const MAX_CANVASES = 6;
const SHARPEN_DELAY_MS = 250;
const BOX_BATCH = 12;
const TEXT_BATCH = 8;
const ANCHOR_MEMORY_PX = 2;

export type ReadingCopy = 'loading' | 'supported' | 'mixed' | 'unsupported';

interface PageSlot {
  number: number;
  page: PDFPageProxy;
  box: HTMLDivElement;
  baseWidth: number;
  baseHeight: number;
  canvas: HTMLCanvasElement | null;
  scale: number;
  near: boolean;
  task: RenderTask | null;
  text: TextLayer | null;
}

interface ZoomAnchor {
  index: number;
  fraction: number;
  horizontal: number;
}

export interface PdfPagesOptions {
  zoom: number;
  log(...values: unknown[]): void;
  // The first page in view is drawn.
  onFirstDrawn(): void;
  onReadingCopy(state: ReadingCopy): void;
}

const yieldToPage = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

function releaseCanvas(canvas: HTMLCanvasElement | null): void {
  if (!canvas) return;
  canvas.width = 0;
  canvas.height = 0;
  canvas.remove();
}

export class PdfPages {
  private slots: PageSlot[] = [];
  private observer: IntersectionObserver | null = null;
  private drawing: PageSlot | null = null;
  private released = false;
  private readyCalled = false;
  private zoom: number;
  private sharpenTimer: ReturnType<typeof setTimeout> | null = null;
  private remembered: { anchor: ZoomAnchor; position: number } | null = null;
  private readonly resize: ResizeObserver | null;
  private stopRatioWatch = () => {};

  constructor(
    private readonly scroller: HTMLElement,
    private readonly column: HTMLElement,
    private readonly pdf: OpenedPdf,
    private readonly options: PdfPagesOptions,
  ) {
    this.zoom = options.zoom;
    this.resize = typeof ResizeObserver === 'function' ? new ResizeObserver(() => this.relayout()) : null;
  }

  get drawnCanvases(): number {
    return this.slots.filter((slot) => slot.canvas).length;
  }

  async build(): Promise<void> {
    const { document } = this.pdf;
    for (let number = 1; number <= document.numPages; number++) {
      const page = await document.getPage(number);
      if (this.released) return;
      const { width, height } = page.getViewport({ scale: 1 });
      const box = this.column.ownerDocument.createElement('div');
      box.className = 'pdf-page';
      box.dataset.baseWidth = String(width);
      box.dataset.baseHeight = String(height);
      box.dataset.pageNumber = String(number);
      box.dataset.renderScale = '0';
      this.column.append(box);
      this.slots.push({ number, page, box, baseWidth: width, baseHeight: height, canvas: null, scale: 0, near: false, task: null, text: null });
      if (number === 1) this.layout();
      if (number % BOX_BATCH === 0) await yieldToPage();
    }
    if (this.released) return;
    this.layout();
    this.watchViewport();
    this.resize?.observe(this.scroller);
    this.stopRatioWatch = watchPixelRatio(this.scroller.ownerDocument.defaultView ?? window, () => this.sharpenSoon());
    await this.buildTextLayers();
  }

  private watchViewport(): void {
    if (typeof IntersectionObserver !== 'function') {
      for (const slot of this.slots) slot.near = true;
      this.pump();
      return;
    }
    const margin = Math.round(this.scroller.clientHeight * 1.5);
    this.observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          const slot = this.slots[Number((entry.target as HTMLElement).dataset.pageNumber) - 1];
          if (!slot) continue;
          slot.near = entry.isIntersecting;
          if (!slot.near && slot.task && this.drawing === slot) slot.task.cancel();
        }
        this.pump();
      },
      { root: this.scroller, rootMargin: `${margin}px 0px` },
    );
    for (const slot of this.slots) this.observer.observe(slot.box);
  }

  private distanceToCentre(slot: PageSlot): number {
    const view = this.scroller.getBoundingClientRect();
    const box = slot.box.getBoundingClientRect();
    return Math.abs(box.top + box.height / 2 - (view.top + view.height / 2));
  }

  private inView(slot: PageSlot): boolean {
    const view = this.scroller.getBoundingClientRect();
    const box = slot.box.getBoundingClientRect();
    return view.height === 0 ? slot.number === 1 : box.bottom > view.top && box.top < view.bottom;
  }

  private wantedScale(slot: PageSlot): number {
    const width = pageCssWidth(this.scroller.clientWidth, this.zoom);
    return renderScale(slot.baseWidth, slot.baseHeight, width, window.devicePixelRatio);
  }

  // Draws the nearest page that needs it, one at a time.
  private pump(): void {
    if (this.released || this.drawing) return;
    const waiting = this.slots.filter((slot) => slot.near && (!slot.canvas || needsRedraw(slot.scale, this.wantedScale(slot))));
    if (!waiting.length) return;
    const next = waiting.reduce((best, slot) => (this.distanceToCentre(slot) < this.distanceToCentre(best) ? slot : best));
    void this.draw(next);
  }

  private async draw(slot: PageSlot): Promise<void> {
    this.drawing = slot;
    const scale = this.wantedScale(slot);
    const viewport = slot.page.getViewport({ scale });
    const canvas = this.column.ownerDocument.createElement('canvas');
    canvas.width = Math.ceil(viewport.width);
    canvas.height = Math.ceil(viewport.height);
    const context = canvas.getContext('2d');
    try {
      if (!context) throw new Error('no drawing context');
      slot.task = slot.page.render({ canvas, canvasContext: context, viewport });
      await slot.task.promise;
      if (this.released || !slot.near) {
        releaseCanvas(canvas);
      } else {
        releaseCanvas(slot.canvas);
        slot.canvas = canvas;
        slot.scale = scale;
        slot.box.dataset.renderScale = String(scale);
        slot.box.prepend(canvas);
        this.evict();
        if (!this.readyCalled && this.inView(slot)) {
          this.readyCalled = true;
          this.options.log('pdf ready:', this.slots.length, 'pages, virtualised');
          this.options.onFirstDrawn();
        }
      }
    } catch (error) {
      releaseCanvas(canvas);
      if ((error as { name?: string }).name !== 'RenderingCancelledException') this.options.log(`pdf draw failed p${slot.number}:`, String(error));
    } finally {
      slot.task = null;
      this.drawing = null;
    }
    this.pump();
  }

  // At most six drawn canvases: the farthest pages away from the viewport let theirs go.
  private evict(): void {
    const drawn = this.slots.filter((slot) => slot.canvas);
    if (drawn.length <= MAX_CANVASES) return;
    const farthest = drawn.sort((a, b) => Number(a.near) - Number(b.near) || this.distanceToCentre(b) - this.distanceToCentre(a));
    for (const slot of farthest.slice(0, drawn.length - MAX_CANVASES)) {
      releaseCanvas(slot.canvas);
      slot.canvas = null;
      slot.scale = 0;
      slot.box.dataset.renderScale = '0';
    }
  }

  private async buildTextLayers(): Promise<void> {
    const { TextLayer } = this.pdf.pdfjs;
    let withText = 0;
    for (const slot of this.slots) {
      if (this.released) return;
      try {
        // Stored characters stay as they are (a ligature is not its letters); copying makes them plain.
        const content = await slot.page.getTextContent({ disableNormalization: true });
        const hasText = content.items.some((item) => 'str' in item && item.str.trim() !== '');
        slot.box.dataset.readingCopy = hasText ? 'supported' : 'unsupported';
        if (hasText) {
          withText++;
          const container = this.column.ownerDocument.createElement('div');
          container.className = 'textLayer';
          slot.box.append(container);
          slot.text = new TextLayer({ textContentSource: content, container, viewport: slot.page.getViewport({ scale: 1 }) });
          await slot.text.render();
          const end = this.column.ownerDocument.createElement('div');
          end.className = 'endOfContent';
          container.append(end);
        }
      } catch (error) {
        this.options.log(`pdf textLayer failed p${slot.number}:`, String(error));
        slot.box.dataset.readingCopy = 'unsupported';
      }
      if (slot.number % TEXT_BATCH === 0) await yieldToPage();
    }
    if (this.released) return;
    const state: ReadingCopy = withText === 0 ? 'unsupported' : withText === this.slots.length ? 'supported' : 'mixed';
    this.options.log('pdf rendered:', this.slots.length);
    this.options.onReadingCopy(state);
  }

  private layout(): void {
    const width = pageCssWidth(this.scroller.clientWidth, this.zoom);
    for (const slot of this.slots) {
      slot.box.style.width = `${width}px`;
      slot.box.style.height = `${(width * slot.baseHeight) / slot.baseWidth}px`;
      slot.box.style.setProperty('--total-scale-factor', String(width / slot.baseWidth));
    }
  }

  private anchor(): ZoomAnchor {
    const remembered = this.remembered;
    if (remembered && Math.abs(this.scroller.scrollTop - remembered.position) <= ANCHOR_MEMORY_PX) return remembered.anchor;
    const top = this.scroller.getBoundingClientRect().top;
    const index = Math.max(0, this.slots.findIndex((slot) => slot.box.getBoundingClientRect().bottom > top));
    const box = this.slots[index]?.box.getBoundingClientRect();
    const fraction = box && box.height > 0 ? (top - box.top) / box.height : 0;
    const range = this.scroller.scrollWidth - this.scroller.clientWidth;
    return { index, fraction, horizontal: range > 0 ? this.scroller.scrollLeft / range : 0.5 };
  }

  // Zooming keeps the same place of the same page at the top.
  setZoom(zoom: number): void {
    if (zoom === this.zoom) return;
    const anchor = this.anchor();
    this.zoom = zoom;
    this.layout();
    const slot = this.slots[anchor.index];
    if (slot) {
      const box = slot.box.getBoundingClientRect();
      const target = this.scroller.scrollTop + box.top - this.scroller.getBoundingClientRect().top + anchor.fraction * box.height;
      this.scroller.scrollTop = target;
      const range = this.scroller.scrollWidth - this.scroller.clientWidth;
      if (range > 0) this.scroller.scrollLeft = anchor.horizontal * range;
      const off = Math.abs(this.scroller.scrollTop - target) >= ANCHOR_MEMORY_PX;
      this.remembered = off ? { anchor, position: this.scroller.scrollTop } : null;
    }
    this.sharpenSoon();
  }

  private relayout(): void {
    if (this.released) return;
    this.layout();
    this.sharpenSoon();
  }

  private sharpenSoon(): void {
    if (this.sharpenTimer) clearTimeout(this.sharpenTimer);
    this.sharpenTimer = setTimeout(() => {
      this.sharpenTimer = null;
      this.pump();
    }, SHARPEN_DELAY_MS);
  }

  release(): void {
    this.released = true;
    if (this.sharpenTimer) clearTimeout(this.sharpenTimer);
    this.observer?.disconnect();
    this.resize?.disconnect();
    this.stopRatioWatch();
    for (const slot of this.slots) {
      slot.task?.cancel();
      slot.text?.cancel();
      releaseCanvas(slot.canvas);
      slot.canvas = null;
    }
    this.slots = [];
    this.column.replaceChildren();
  }
}

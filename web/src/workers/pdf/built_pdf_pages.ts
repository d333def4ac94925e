// What the A4 and landscape builders share: on-demand libraries, capture options, pages
// filled with the background, and the notice of a document with nothing to draw.
import type { jsPDF as JsPdf } from 'jspdf';
import { flattenColours } from '../../capture/colour_flattening';
import { loadHtml2Canvas } from '../../capture/html2canvas_loader';
import { loadJsPdf } from './jspdf_loader';
import { cappedPageScale } from './pixel_cap';

export const CAPTURE_SCALE = 2;
export const JPEG_QUALITY = 0.92;
export const EMPTY_NOTICE = '（无可渲染内容）';

export async function loadBuilders() {
  const [html2canvas, JsPdfClass] = await Promise.all([loadHtml2Canvas(), loadJsPdf()]);
  return { html2canvas, JsPdfClass };
}

// The capture scale: 2, lowered when the canvas would pass the pixel cap.
export const builtPageScale = (width: number, height: number) => cappedPageScale(width, height, CAPTURE_SCALE, 'capture');

export const captureClone = (clonedDocument: Document) => flattenColours(clonedDocument);

export class PdfPages {
  private drawn = 0;

  constructor(
    readonly pdf: JsPdf,
    private readonly background: string,
  ) {}

  get width(): number {
    return this.pdf.internal.pageSize.getWidth();
  }

  get height(): number {
    return this.pdf.internal.pageSize.getHeight();
  }

  // A new page (the first one exists already), filled with the background.
  private nextPage(): void {
    if (this.drawn > 0) this.pdf.addPage();
    this.drawn++;
    this.pdf.setFillColor(this.background);
    this.pdf.rect(0, 0, this.width, this.height, 'F');
  }

  // Places the canvas as JPEG and releases it.
  placeCanvas(canvas: HTMLCanvasElement, x: number, y: number, width: number, height: number): void {
    this.nextPage();
    this.pdf.addImage(canvas.toDataURL('image/jpeg', JPEG_QUALITY), 'JPEG', x, y, width, height);
    canvas.width = 0;
    canvas.height = 0;
  }

  // The PDF's bytes; with nothing drawn, one page that says so. jsPDF's own fonts have no
  // Chinese glyphs, so the notice is drawn by the web view and placed as a picture.
  bytes(): Uint8Array {
    if (this.drawn === 0) this.placeNotice();
    return new Uint8Array(this.pdf.output('arraybuffer'));
  }

  private placeNotice(): void {
    const size = 14;
    const canvas = document.createElement('canvas');
    const context = canvas.getContext('2d');
    this.nextPage();
    if (!context) return;
    const font = `${size * 4}px sans-serif`;
    context.font = font;
    canvas.width = Math.ceil(context.measureText(EMPTY_NOTICE).width) + 8;
    canvas.height = size * 4 * 1.4;
    context.font = font;
    context.fillStyle = '#666666';
    context.textBaseline = 'alphabetic';
    context.fillText(EMPTY_NOTICE, 0, size * 4);
    const width = canvas.width / 4;
    this.pdf.addImage(canvas.toDataURL('image/png'), 'PNG', 40, 60 - size, width, canvas.height / 4);
    canvas.width = 0;
    canvas.height = 0;
  }
}

// Slides as landscape A4 pages, one element per page, fitted within 12 pt margins.
import { captureClone, builtPageScale, loadBuilders, PdfPages } from './built_pdf_pages';

const MARGIN_PT = 12;

export async function buildLandscapePdf(elements: readonly HTMLElement[], background: string, windowWidth: number, windowHeight: number): Promise<Uint8Array> {
  const { html2canvas, JsPdfClass } = await loadBuilders();
  const pages = new PdfPages(new JsPdfClass({ unit: 'pt', format: 'a4', orientation: 'landscape', compress: true }), background);
  for (const element of elements) {
    const rect = element.getBoundingClientRect();
    const width = Math.max(element.scrollWidth, rect.width);
    const height = Math.max(element.scrollHeight, rect.height);
    if (!width || !height) continue;
    const canvas = await html2canvas(element, {
      scale: builtPageScale(width, height),
      backgroundColor: background,
      useCORS: true,
      logging: false,
      windowWidth,
      windowHeight,
      onclone: captureClone,
    });
    if (!canvas.width || !canvas.height) continue;
    const fit = Math.min((pages.width - 2 * MARGIN_PT) / canvas.width, (pages.height - 2 * MARGIN_PT) / canvas.height);
    const w = canvas.width * fit;
    const h = canvas.height * fit;
    pages.placeCanvas(canvas, (pages.width - w) / 2, (pages.height - h) / 2, w, h);
  }
  return pages.bytes();
}

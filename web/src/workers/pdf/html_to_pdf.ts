// An HTML document as a PDF: slide decks as landscape pages, anything else as A4 pages.
// The document is laid out in off-screen frames that may not run scripts.
import { buildA4Pdf, styleOf } from './a4_pdf';
import { buildLandscapePdf } from './landscape_pdf';
import { pdfThemeColours } from './pdf_theme';

const SLIDES = 'section, [class*="slide"], [data-slide]';
const CONTENT_ROOTS = ['.page', '.container', 'main', 'article', '.content', '.prose', '.markdown-body', '.wrap', '.doc'];
// Nothing in the user's document may act: scripts and everything that navigates or embeds.
const INERT = 'script, noscript, meta[http-equiv="refresh" i], object, embed, applet, base';

const SLIDE_OVERRIDE = `*,*::before,*::after{animation:none!important;transition:none!important}
[class*="container"],[class*="wrapper"],[class*="deck"],[class*="slides"]{overflow:visible!important}`;

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export function parsedHtml(html: string): Document {
  const source = /<html[\s>]/i.test(html) ? html : `<!doctype html><html><head><meta charset="utf-8"></head><body>${html}</body></html>`;
  const doc = new DOMParser().parseFromString(source, 'text/html');
  doc.querySelectorAll(INERT).forEach((element) => element.remove());
  return doc;
}

// Elements that are slides: matching ones that hold fewer than two other matching ones.
export function findSlides(doc: Document): HTMLElement[] {
  return [...doc.querySelectorAll<HTMLElement>(SLIDES)].filter((element) => element.querySelectorAll(SLIDES).length < 2);
}

// A frame that lays out the document with our origin's access but no script of its own:
// without allow-scripts, event attributes, javascript: links and plugins stay dead.
async function offScreenFrame(doc: Document, width: number, height: number, background: string): Promise<HTMLIFrameElement> {
  const frame = document.createElement('iframe');
  frame.setAttribute('sandbox', 'allow-same-origin');
  frame.setAttribute('aria-hidden', 'true');
  frame.style.cssText = `position:fixed;left:-100000px;top:0;width:${width}px;height:${height}px;border:0;background:${background}`;
  const loaded = new Promise<void>((resolve) => frame.addEventListener('load', () => resolve(), { once: true }));
  frame.srcdoc = '<!doctype html>' + doc.documentElement.outerHTML;
  document.body.append(frame);
  await loaded;
  return frame;
}

function frameDocument(frame: HTMLIFrameElement): Document {
  const doc = frame.contentDocument;
  if (!doc) throw new Error('The HTML could not be laid out');
  return doc;
}

function colourOf(element: Element | null): string | null {
  if (!element) return null;
  const colour = styleOf(element).backgroundColor;
  return colour && colour !== 'transparent' && !/^rgba\(.*,\s*0\)$/.test(colour) ? colour : null;
}

const visibleChildren = (element: Element) => [...element.children].filter((child) => child.getClientRects().length > 0).length;

function contentRoot(doc: Document): HTMLElement {
  let best = doc.body;
  let bestCount = visibleChildren(best);
  for (const selector of CONTENT_ROOTS) {
    const candidate = doc.querySelector<HTMLElement>(selector);
    if (candidate && visibleChildren(candidate) > bestCount) {
      best = candidate;
      bestCount = visibleChildren(candidate);
    }
  }
  return best;
}

// Lays the document out in an off-screen frame for `run`, removing the frame afterwards.
async function inFrame<T>(doc: Document, width: number, height: number, background: string, run: (inner: Document, frame: HTMLIFrameElement) => Promise<T>): Promise<T> {
  const frame = await offScreenFrame(doc, width, height, background);
  try {
    return await run(frameDocument(frame), frame);
  } finally {
    frame.remove();
  }
}

function slidesPdf(doc: Document, canvasColour: string): Promise<Uint8Array> {
  const style = doc.createElement('style');
  style.id = '__pdf_override';
  style.textContent = SLIDE_OVERRIDE;
  doc.head.append(style);
  return inFrame(doc, 1280, 720, canvasColour, async (inner) => {
    await inner.fonts?.ready;
    await wait(200);
    const slides = findSlides(inner);
    for (const slide of slides) {
      if (styleOf(slide).display === 'none') slide.style.display = 'block';
      slide.style.opacity = '1';
      slide.style.visibility = 'visible';
      slide.style.transform = 'none';
    }
    await wait(60);
    const background = colourOf(inner.body) ?? canvasColour;
    return buildLandscapePdf(slides.length ? slides : [inner.body], background, 1280, 720);
  });
}

function pagesPdf(doc: Document, canvasColour: string): Promise<Uint8Array> {
  return inFrame(doc, 1040, 800, canvasColour, async (inner, frame) => {
    await inner.fonts?.ready;
    await wait(150);
    const root = contentRoot(inner);
    frame.style.height = `${Math.max(800, inner.documentElement.scrollHeight)}px`;
    await wait(60);
    const background = colourOf(inner.body) ?? colourOf(inner.documentElement) ?? canvasColour;
    return buildA4Pdf(inner.body, root, background, 1040);
  });
}

export async function htmlToPdf(html: string): Promise<Uint8Array> {
  const doc = parsedHtml(html);
  const { canvas } = pdfThemeColours();
  return findSlides(doc).length >= 2 ? slidesPdf(doc, canvas) : pagesPdf(doc, canvas);
}

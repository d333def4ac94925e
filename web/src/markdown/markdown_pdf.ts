// A Markdown document as A4 PDF pages, rendered as the reading view renders it.
import { buildA4Pdf } from '../workers/pdf/a4_pdf';
import { pdfThemeColours } from '../workers/pdf/pdf_theme';
import { renderMarkdownFragment, type RenderOptions } from './render_markdown';

const CAPTURE_WIDTH = 900;
const IMAGE_WAIT_MS = 2_500;

// Pictures and figures fit the page width and a page's height, and are never cut.
const MEDIA_STYLE = `.md-theme-minimal img,.md-theme-minimal video,.md-theme-minimal svg,.md-theme-minimal canvas{max-width:100%!important;max-height:1076px!important;height:auto;object-fit:contain;break-inside:avoid}
.md-theme-minimal figure{break-inside:avoid}`;

function settled(image: HTMLImageElement): Promise<void> {
  const loaded =
    image.complete
      ? Promise.resolve()
      : new Promise<void>((resolve) => {
          image.addEventListener('load', () => resolve(), { once: true });
          image.addEventListener('error', () => resolve(), { once: true });
        });
  const limit = new Promise<void>((resolve) => setTimeout(resolve, IMAGE_WAIT_MS));
  return Promise.race([loaded, limit]).then(() => image.decode().catch(() => undefined));
}

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

export async function markdownToPdf(markdown: string, options: RenderOptions = {}): Promise<Uint8Array> {
  const colours = pdfThemeColours();
  const container = document.createElement('div');
  container.style.cssText = `position:fixed;left:-100000px;top:0;width:${CAPTURE_WIDTH}px;background:${colours.paper}`;
  container.style.setProperty('--accent', colours.accent);
  container.style.setProperty('--accent-soft', colours.accentSoft);
  container.style.setProperty('--accent-deep', colours.accentDeep);
  container.style.setProperty('--hairline', colours.hairline);
  const media = document.createElement('style');
  media.setAttribute('data-tiru-pdf-media', '');
  media.textContent = MEDIA_STYLE;
  const content = document.createElement('div');
  content.className = 'md-theme-minimal';
  content.append(renderMarkdownFragment(markdown, options));
  container.append(media, content);
  document.body.append(container);
  try {
    await Promise.all([...content.querySelectorAll('img')].map(settled));
    await document.fonts?.ready;
    await nextFrame();
    return await buildA4Pdf(container, content, colours.paper, CAPTURE_WIDTH);
  } finally {
    container.remove();
  }
}

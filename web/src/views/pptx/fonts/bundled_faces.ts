// The faces the app ships for presentations (written at build time under /pptx-fonts/), linked
// into the page once.
export const BUNDLED_FACES_CSS = '/pptx-fonts/pptx-fonts.css';

const linked = new WeakMap<Document, Promise<void>>();
// A stylesheet that never reports back does not hold the deck's open.
const LINK_WAIT_MS = 5_000;

// Settles once the stylesheet has loaded, so the font audit sees its faces; a stylesheet that
// fails leaves the runs' other families, and the open goes on.
export function linkBundledFaces(document: Document = globalThis.document): Promise<void> {
  if (!document?.head) return Promise.resolve();
  let done = linked.get(document);
  if (!done) {
    done = new Promise((resolve) => {
      const link = document.createElement('link');
      link.rel = 'stylesheet';
      link.href = BUNDLED_FACES_CSS;
      link.setAttribute('data-tiru-pptx-fonts', '');
      link.onload = () => resolve();
      link.onerror = () => resolve();
      setTimeout(resolve, LINK_WAIT_MS);
      document.head.append(link);
    });
    linked.set(document, done);
  }
  return done;
}

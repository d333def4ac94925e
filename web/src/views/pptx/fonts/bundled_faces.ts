// The faces the app ships for presentations (written at build time under /pptx-fonts/), linked
// into the page once.
export const BUNDLED_FACES_CSS = '/pptx-fonts/pptx-fonts.css';

export function linkBundledFaces(document: Document = globalThis.document): void {
  if (!document?.head || document.querySelector('link[data-tiru-pptx-fonts]')) return;
  const link = document.createElement('link');
  link.rel = 'stylesheet';
  link.href = BUNDLED_FACES_CSS;
  link.setAttribute('data-tiru-pptx-fonts', '');
  document.head.append(link);
}

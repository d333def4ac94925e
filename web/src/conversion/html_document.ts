// Parsing HTML for the text conversions, with everything that holds no readable text removed.
const NO_TEXT = 'script, style, svg, noscript, link, canvas, template';

export function readableHtmlDocument(html: string): Document {
  const source = /<html[\s>]/i.test(html) ? html : `<!doctype html><html><head><meta charset="utf-8"></head><body>${html}</body></html>`;
  const doc = new DOMParser().parseFromString(source, 'text/html');
  doc.querySelectorAll(NO_TEXT).forEach((element) => element.remove());
  return doc;
}

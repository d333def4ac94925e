// HTML to plain text: cells are tab-separated, blocks and rows end lines.
import { readableHtmlDocument } from './html_document';

const LINE_ENDS = 'p, div, br, li, h1, h2, h3, h4, h5, h6, tr, blockquote, pre';

export const tidyLines = (text: string) => text.replace(/[ \t]+\n/g, '\n').replace(/\n{3,}/g, '\n\n').trim() + '\n';

export function htmlToText(html: string): string {
  // Workers have no DOM parser: tags are dropped and white space collapsed.
  if (typeof DOMParser === 'undefined') return html.replace(/<[^>]*>/g, '').replace(/\s+/g, ' ').trim() + '\n';
  const doc = readableHtmlDocument(html);
  doc.querySelectorAll('td, th').forEach((cell) => cell.append('\t'));
  doc.querySelectorAll(LINE_ENDS).forEach((element) => element.append('\n'));
  return tidyLines(doc.body.textContent ?? '');
}

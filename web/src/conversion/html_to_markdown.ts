// HTML to Markdown through turndown, with CJK-safe emphasis and GFM tables.
import TurndownService from 'turndown';
import { cjkSafeEmphasis } from './cjk_safe_emphasis';
import { gfmTable } from './gfm_table';
import { readableHtmlDocument } from './html_document';

let service: TurndownService | null = null;

function turndown(): TurndownService {
  if (service) return service;
  service = new TurndownService({ headingStyle: 'atx', codeBlockStyle: 'fenced', bulletListMarker: '-', emDelimiter: '*' });
  const strongDelimiter = service.options.strongDelimiter ?? '**';
  service.addRule('cjkSafeStrong', { filter: ['strong', 'b'], replacement: (content, node) => cjkSafeEmphasis(content, node as Element, strongDelimiter) });
  service.addRule('cjkSafeEmphasis', { filter: ['em', 'i'], replacement: (content, node) => cjkSafeEmphasis(content, node as Element, '*') });
  service.addRule('gfmTable', { filter: 'table', replacement: (_content, node) => gfmTable(node as Element) });
  return service;
}

function removeComments(root: Node): void {
  const walker = root.ownerDocument!.createTreeWalker(root, NodeFilter.SHOW_COMMENT);
  const comments: Node[] = [];
  while (walker.nextNode()) comments.push(walker.currentNode);
  comments.forEach((comment) => comment.parentNode?.removeChild(comment));
}

export function htmlToMarkdown(html: string): string {
  const doc = readableHtmlDocument(html);
  doc.head.querySelectorAll('meta, title').forEach((element) => element.remove());
  removeComments(doc.body);
  const markdown = turndown().turndown(doc.body.innerHTML);
  return markdown.replace(/\n{3,}/g, '\n\n').trim() + '\n';
}

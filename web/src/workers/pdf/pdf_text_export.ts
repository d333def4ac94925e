// A PDF's text as Markdown or as plain text, page by page, headings found by size.
import { openPdf, type PdfSource } from './pdf_setup';
import { baseSize, blocksFromLines, linesFromItems, pagesText, type TextFormat, type TextLine } from './text_lines';

// What is used of a pdf.js document (the real one, or the Node build's in tests).
export interface TextDocument {
  numPages: number;
  getPage(n: number): Promise<{ getTextContent(): Promise<{ items: readonly unknown[] }>; cleanup(): unknown }>;
}

export async function documentLines(document: TextDocument, signal?: AbortSignal): Promise<TextLine[][]> {
  const pages: TextLine[][] = [];
  for (let n = 1; n <= document.numPages; n++) {
    signal?.throwIfAborted();
    const page = await document.getPage(n);
    const content = await page.getTextContent();
    pages.push(linesFromItems(content.items));
    page.cleanup();
  }
  return pages;
}

// The body size is taken over the whole document, so that a page of headings stays headings.
export async function documentText(document: TextDocument, format: TextFormat, signal?: AbortSignal): Promise<string> {
  const pages = await documentLines(document, signal);
  const base = baseSize(pages.flat());
  return pagesText(
    pages.map((lines) => blocksFromLines(lines, base)),
    format,
  );
}

async function convert(source: PdfSource, format: TextFormat, signal?: AbortSignal): Promise<string> {
  const pdf = await openPdf(source, signal ? { signal } : {});
  try {
    return await documentText(pdf.document, format, signal);
  } finally {
    await pdf.close();
  }
}

export const pdfToMarkdown = (source: PdfSource, signal?: AbortSignal) => convert(source, 'markdown', signal);
export const pdfToText = (source: PdfSource, signal?: AbortSignal) => convert(source, 'text', signal);

// What tests call of the PDF services inside a real page (bundled by support/reader_bundle.ts).
export { openPdf } from '../src/workers/pdf/pdf_setup';
export { pdfToMarkdown, pdfToText } from '../src/workers/pdf/pdf_text_export';
export { pdfToPngZip } from '../src/workers/pdf/pdf_png_zip';
export { PdfResourceFactory } from '../src/workers/pdf/pdf_resources';
export { htmlToPdf } from '../src/workers/pdf/html_to_pdf';
export { buildLandscapePdf } from '../src/workers/pdf/landscape_pdf';
export { markdownToPdf } from '../src/markdown/markdown_pdf';

// The text-document converters of save-as: strings or bytes in, strings or bytes out.
// Writing the result is the caller's job.
import { textExportParser } from './export_parsers';
import { htmlToText } from './html_to_text';

export { markdownToDocx } from './markdown_to_docx';
export { markdownToHtmlPage } from './markdown_html_page';
export { htmlToMarkdown } from './html_to_markdown';
export { htmlToText } from './html_to_text';
export { docxToHtmlPage, docxToMarkdown, docxToText } from './docx_reading';

export function markdownToText(markdown: string): string {
  return htmlToText(textExportParser().render(markdown));
}

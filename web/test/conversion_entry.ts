// What tests call of the save-as converters inside a real page (bundled by support/reader_bundle.ts).
export { imageToPdf, reencodeImage } from '../src/conversion/image_convert';
export { delimitedTextToText, delimitedTextToWorkbook, jsonToWorkbook, workbookToText } from '../src/conversion/sheet_convert';
export { markdownToHtmlPage } from '../src/conversion/markdown_html_page';

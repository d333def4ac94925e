// How each kind of document becomes each save-as target: one producer per source kind.
// Text, workbook, Word (outside edit mode), PDF and picture conversions start from the file
// on disk; Markdown, HTML and Office views in edit mode from what the user sees.
import { isPackageEditor, isWorkbookEditor, type PackageEditor, type WorkbookEditor } from '../documents/office_edits';
import type { FileKind } from '../documents/file_kind';
import type { TextEncoding } from '../documents/opened_document';
import type { I18nKey } from '../i18n/dictionary';
import { fillPlaceholder, fillPlaceholders, type Lookup } from '../i18n/translate';
import { markdownToPdf } from '../markdown/markdown_pdf';
import { htmlToPdf } from '../workers/pdf/html_to_pdf';
import { pdfToPngZip } from '../workers/pdf/pdf_png_zip';
import { pdfToMarkdown, pdfToText } from '../workers/pdf/pdf_text_export';
import { delimitedTextCopy } from './delimited_text_copy';
import { docxToHtmlPage, docxToMarkdown, docxToText, htmlToMarkdown, htmlToText, markdownToDocx, markdownToHtmlPage, markdownToText } from './document_export';
import { imageToPdf, reencodeImage } from './image_convert';
import { delimitedTextToText, delimitedTextToWorkbook, isTabularJson, jsonToCsv, jsonToWorkbook, jsonToYaml, workbookToText } from './sheet_convert';

// What a producer answers: the content to write plainly, a byte-for-byte copy of the source
// file, a file it wrote itself, or a refusal with nothing written; `after` runs once written.
export type Produced = (
  | { text: string }
  | { bytes: Uint8Array }
  | { base64: string }
  | { copy: true }
  | { wrote: 'file' | 'open-document' }
  | { refused: string }
) & { after?(): void };

// A view that writes its own document (the CAD view): its PDF, its edited file, and what it
// shows once either is written. Failures are thrown as sentences in the interface language.
export interface ViewExport {
  exportPdf(): Promise<{ bytes: Uint8Array; pages: number }>;
  // Waits for every queued edit; null while none is applied.
  editedFile(): Promise<Uint8Array | null>;
  saved(kind: 'pdf' | 'file', pages?: number): void;
}

export interface SaveAsSource {
  kind: FileKind;
  // Null for a new document.
  path: string | null;
  // Lower case; "" without one.
  extension: string;
  // The document's text as it stands, edits included.
  editorText: string;
  // What the text was read in: a copy of a delimited file in another encoding gets a byte-order mark.
  encoding: TextEncoding;
  // The HTML document's text: the source in source mode, else the view's; null when unreadable.
  htmlText(): string | null;
  officeEditing: boolean;
  office: PackageEditor | WorkbookEditor | null;
  view: ViewExport | null;
}

export interface ProducerServices {
  t: Lookup;
  readFileBytes(path: string): Promise<Uint8Array>;
  // The file's text as the text reader reads it, with its encoding.
  convertHeic(src: string, dst: string, fmt: 'jpg' | 'jpeg' | 'png'): Promise<unknown>;
  readHeicPreview(path: string): Promise<Uint8Array>;
  // Markdown as the open Markdown file at this path (the file becomes the open document).
  saveMarkdownToPath(path: string): Promise<boolean>;
  // The open HTML page written to this path, which becomes the open document.
  saveHtmlToPath(path: string, html: string): Promise<boolean>;
  // The open document's local images as data URIs (HTML) or asset URLs (PDF).
  withLocalImages(markdown: string, form: 'data-uri' | 'asset-url'): Promise<string>;
}

export type Producer = (target: string, source: SaveAsSource, destination: string, services: ProducerServices) => Promise<Produced>;

const REFUSAL_KEYS: Partial<Record<FileKind | 'csv' | 'json', I18nKey>> = {
  markdown: 'saveAsRefused_markdown',
  html: 'saveAsRefused_html',
  docx: 'saveAsRefused_docx',
  pptx: 'saveAsRefused_pptx',
  sheet: 'saveAsRefused_sheet',
  pdf: 'saveAsRefused_pdf',
  cad: 'saveAsRefused_cad',
  image: 'saveAsRefused_image',
  heic: 'saveAsRefused_heic',
  csv: 'saveAsRefused_csv',
  json: 'saveAsRefused_json',
};

export const refused = (t: Lookup, source: keyof typeof REFUSAL_KEYS, target: string): Produced => ({ refused: t(REFUSAL_KEYS[source]!) + target });

const isOneOf = (target: string, ...targets: string[]) => targets.includes(target);
const requirePath = (source: SaveAsSource) => source.path!;
const base64Of = (bytes: Uint8Array) => {
  let binary = '';
  for (let at = 0; at < bytes.length; at += 0x8000) binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  return btoa(binary);
};

async function fromMarkdown(target: string, source: SaveAsSource, destination: string, services: ProducerServices): Promise<Produced> {
  const text = source.editorText;
  if (isOneOf(target, 'md', 'markdown')) {
    await services.saveMarkdownToPath(destination);
    return { wrote: 'open-document' };
  }
  if (isOneOf(target, 'html', 'htm')) return { text: await markdownToHtmlPage(await services.withLocalImages(text, 'data-uri')) };
  if (target === 'docx') return { bytes: await markdownToDocx(text) };
  if (isOneOf(target, 'txt', 'text')) return { text: markdownToText(text) };
  if (target === 'pdf') return { bytes: await markdownToPdf(await services.withLocalImages(text, 'asset-url')) };
  return refused(services.t, 'markdown', target);
}

async function fromHtml(target: string, source: SaveAsSource, destination: string, services: ProducerServices): Promise<Produced> {
  const html = source.htmlText();
  if (html === null) return { refused: services.t('saveAsHtmlUnreadable') };
  if (isOneOf(target, 'html', 'htm')) {
    await services.saveHtmlToPath(destination, html);
    return { wrote: 'open-document' };
  }
  if (isOneOf(target, 'md', 'markdown')) return { text: htmlToMarkdown(html) };
  if (target === 'docx') return { bytes: await markdownToDocx(htmlToMarkdown(html)) };
  if (isOneOf(target, 'txt', 'text')) return { text: htmlToText(html) };
  if (target === 'pdf') return { bytes: await htmlToPdf(html) };
  return refused(services.t, 'html', target);
}

async function fromDocx(target: string, source: SaveAsSource, _destination: string, services: ProducerServices): Promise<Produced> {
  if (target === 'docx') {
    const commit = source.officeEditing && isPackageEditor(source.office) ? await source.office.commitEdits(false) : null;
    if (commit && commit.failed > 0) return { refused: fillPlaceholder(services.t('saveAsWordUnsafe'), 'n', commit.failed) };
    return commit ? { bytes: commit.bytes } : { copy: true };
  }
  const read = () => services.readFileBytes(requirePath(source));
  if (isOneOf(target, 'html', 'htm')) return { text: await docxToHtmlPage(await read()) };
  if (isOneOf(target, 'md', 'markdown')) return { text: await docxToMarkdown(await read()) };
  if (isOneOf(target, 'txt', 'text')) return { text: await docxToText(await read()) };
  if (target === 'pdf') return { bytes: await htmlToPdf(await docxToHtmlPage(await read())) };
  return refused(services.t, 'docx', target);
}

async function fromPptx(target: string, source: SaveAsSource, _destination: string, services: ProducerServices): Promise<Produced> {
  if (target !== 'pptx') return refused(services.t, 'pptx', target);
  const commit = source.officeEditing && isPackageEditor(source.office) ? await source.office.commitEdits(false) : null;
  return commit ? { bytes: commit.bytes } : { copy: true };
}

async function fromSheet(target: string, source: SaveAsSource, _destination: string, services: ProducerServices): Promise<Produced> {
  if (target === 'xlsx') {
    const bytes = isWorkbookEditor(source.office) ? await source.office.getXlsxBytes('xlsx', false) : null;
    return bytes ? { bytes } : { copy: true };
  }
  const read = () => services.readFileBytes(requirePath(source));
  if (isOneOf(target, 'csv', 'json')) return { text: await workbookToText(await read(), target as 'csv' | 'json') };
  if (isOneOf(target, 'html', 'htm')) return { text: await workbookToText(await read(), 'html') };
  if (isOneOf(target, 'txt', 'text')) return { text: await workbookToText(await read(), 'tab') };
  if (target === 'pdf') return { bytes: await htmlToPdf(await workbookToText(await read(), 'html')) };
  return refused(services.t, 'sheet', target);
}

async function fromPdf(target: string, source: SaveAsSource, _destination: string, services: ProducerServices): Promise<Produced> {
  const pdf = { path: requirePath(source) };
  if (isOneOf(target, 'md', 'markdown')) return { text: await pdfToMarkdown(pdf) };
  if (isOneOf(target, 'txt', 'text')) return { text: await pdfToText(pdf) };
  if (target === 'zip') return { bytes: await pdfToPngZip(pdf) };
  return refused(services.t, 'pdf', target);
}

// The drawing's own extension keeps the text edits the view holds; PDF needs the view.
async function fromCad(target: string, source: SaveAsSource, _destination: string, services: ProducerServices): Promise<Produced> {
  const { view } = source;
  if (target === 'pdf') {
    if (!view) return { refused: services.t('saveAsCadNotReady') };
    const { bytes, pages } = await view.exportPdf();
    return { bytes, after: () => view.saved('pdf', pages) };
  }
  if (target !== source.extension) return refused(services.t, 'cad', target);
  const edited = view ? await view.editedFile() : null;
  if (!view) return { copy: true };
  const after = () => view.saved('file');
  return edited === null ? { copy: true, after } : { bytes: edited, after };
}

async function fromImage(target: string, source: SaveAsSource, _destination: string, services: ProducerServices): Promise<Produced> {
  const bytes = await services.readFileBytes(requirePath(source));
  if (isOneOf(target, 'png', 'jpg', 'jpeg', 'webp')) return { bytes: await reencodeImage(bytes, source.extension, target) };
  if (target === 'pdf') return { bytes: await imageToPdf(bytes, source.extension) };
  return refused(services.t, 'image', target);
}

async function fromHeic(target: string, source: SaveAsSource, destination: string, services: ProducerServices): Promise<Produced> {
  if (isOneOf(target, 'jpg', 'jpeg', 'png')) {
    await services.convertHeic(requirePath(source), destination, target as 'jpg' | 'jpeg' | 'png');
    return { wrote: 'file' };
  }
  if (target === 'pdf') return { base64: base64Of(await imageToPdf(await services.readHeicPreview(requirePath(source)), 'jpg')) };
  return refused(services.t, 'heic', target);
}

async function fromText(target: string, source: SaveAsSource, _destination: string, services: ProducerServices): Promise<Produced> {
  const { editorText: text, encoding } = source;
  if (isOneOf(source.extension, 'csv', 'tsv')) {
    if (isOneOf(target, 'csv', 'tsv')) return { text: delimitedTextCopy(text, encoding) };
    if (target === 'xlsx') return { bytes: await delimitedTextToWorkbook(text) };
    if (target === 'json') return { text: await delimitedTextToText(text, 'json') };
    if (isOneOf(target, 'html', 'htm')) return { text: await delimitedTextToText(text, 'html') };
    return refused(services.t, 'csv', target);
  }
  if (source.extension === 'json') {
    if (target === 'json') return { text };
    if (isOneOf(target, 'yaml', 'yml')) return { text: jsonToYaml(text) };
    if (!isTabularJson(text)) return { refused: services.t('saveAsJsonNotTable') };
    if (target === 'csv') return { text: await jsonToCsv(text) };
    if (target === 'xlsx') return { bytes: await jsonToWorkbook(text) };
    return refused(services.t, 'json', target);
  }
  return { text };
}

// Kinds join save-as by adding their producer here.
const PRODUCERS: Partial<Record<FileKind, Producer>> = {
  markdown: fromMarkdown,
  html: fromHtml,
  docx: fromDocx,
  pptx: fromPptx,
  sheet: fromSheet,
  pdf: fromPdf,
  cad: fromCad,
  image: fromImage,
  heic: fromHeic,
  text: fromText,
};

export function produce(target: string, source: SaveAsSource, destination: string, services: ProducerServices): Promise<Produced> {
  const producer = Object.hasOwn(PRODUCERS, source.kind) ? PRODUCERS[source.kind] : undefined;
  if (producer) return producer(target, source, destination, services);
  return Promise.resolve({ refused: fillPlaceholders(services.t('saveAsUnsupported'), { kind: source.kind, ext: target }) });
}

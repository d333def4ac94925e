import { parseAsync, renderDocument, type Options } from 'docx-preview';
import { DebugLog } from '../../debug/debug_log';
import { paginate, type PaginationCounters } from './docx_pagination';
import type { FidelityModel } from './docx_fidelity';
import { applyFidelity } from './docx_fidelity_apply';
import { mapPrivateUseSymbolsIn } from './private_use_symbols';
import { disarmLinks } from './rendered_links';
import { errorText } from '../../bridge/command_error';

const RENDER_OPTIONS: Partial<Options> = {
  className: 'docx',
  inWrapper: true,
  ignoreWidth: false,
  ignoreHeight: false,
  breakPages: true,
  ignoreLastRenderedPageBreak: false,
  experimental: true,
  ignoreFonts: false,
  renderHeaders: true,
  renderFooters: true,
  renderFootnotes: true,
  renderEndnotes: true,
  renderChanges: true,
  renderComments: true,
  renderAltChunks: true,
};

const HEADER_ROW_CLASS = 'tiru-docx-header-row';
const FONT_WAIT_MS = 2000;
const FRAME_FALLBACK_MS = 100;

export interface RenderRequest {
  bytes: Uint8Array;
  container: HTMLElement;
  // Large packages: where each picture under word/media/ is fetched from.
  mediaUrl?: (member: string) => string;
  fidelity: Promise<FidelityModel | null>;
  signal: AbortSignal;
}

export interface RenderReport {
  elements: number;
  symbolsMapped: number;
  cellsFormatted: number;
  imagesFreed: number;
  pagination: PaginationCounters | null;
}

// docx-preview's parsed document, as far as this file reaches into it.
interface ParsedNode {
  type?: string;
  isHeader?: boolean;
  className?: string;
  children?: ParsedNode[];
}
interface ParsedPart {
  path: string;
}
interface ParsedDocument {
  documentPart?: ParsedPart & { body?: ParsedNode };
  numberingPart?: ParsedPart;
  loadDocumentImage(id: string, part?: ParsedPart): Promise<string | null>;
  loadNumberingImage(id: string): Promise<string | null>;
  getPathById(part: ParsedPart, id: string): string | null;
}

const NOT_A_WORD_PACKAGE = 'The package holds no readable Word document (word/document.xml or its relationships are missing)';

// docx-preview trips over a package without the parts it expects with a bare TypeError.
function missingParts(error: unknown): never {
  throw error instanceof TypeError ? new Error(NOT_A_WORD_PACKAGE) : error;
}

function aborted(signal: AbortSignal): void {
  if (signal.aborted) throw signal.reason;
}

export async function renderDocx(request: RenderRequest): Promise<RenderReport> {
  const { container, signal } = request;
  const parsed = (await parseAsync(request.bytes, RENDER_OPTIONS).catch(missingParts)) as ParsedDocument;
  aborted(signal);
  if (!parsed.documentPart?.body) throw new Error(NOT_A_WORD_PACKAGE);
  if (request.mediaUrl) redirectPictures(parsed, request.mediaUrl);
  markHeaderRows(parsed.documentPart.body);
  const nodes = await renderDocument(parsed, RENDER_OPTIONS).catch(missingParts);
  aborted(signal);
  // Before the nodes enter the page: an alternative chunk's HTML must never run in our origin.
  for (const node of nodes) sandboxFrames(node);

  const styles = nodes.filter((node): node is HTMLStyleElement => node.nodeName === 'STYLE');
  const body = nodes.filter((node) => node.nodeName !== 'STYLE');
  const host = container.ownerDocument.createElement('div');
  host.className = 'tiru-docx-styles';
  host.append(...styles);
  container.replaceChildren(host, ...body);
  disarmLinks(container);
  for (const image of container.querySelectorAll('img')) {
    image.loading = 'lazy';
    image.decoding = 'async';
  }
  const symbolsMapped = mapPrivateUseSymbolsIn(container, styles);
  let model: FidelityModel | null = null;
  try {
    model = await request.fidelity;
  } catch (error) {
    DebugLog("docx fidelity analysis skipped:", errorText(error));
  }
  aborted(signal);
  moveHeaderRowsIntoHeads(container, model?.headerRows ?? []);
  const cellsFormatted = applyFidelity(container, model, host);
  const imagesFreed = freeClippedImages(container);
  await fontsAndFrames(container.ownerDocument);
  aborted(signal);
  const pagination = paginate(container);
  return { elements: container.getElementsByTagName('*').length, symbolsMapped, cellsFormatted, imagesFreed, pagination };
}

function redirectPictures(parsed: ParsedDocument, mediaUrl: (member: string) => string): void {
  const fromMedia = (path: string | null) => {
    const member = path?.replace(/^\//, '');
    return member?.startsWith('word/media/') ? mediaUrl(member) : null;
  };
  const documentImage = parsed.loadDocumentImage.bind(parsed);
  const numberingImage = parsed.loadNumberingImage.bind(parsed);
  parsed.loadDocumentImage = async (id, part) =>
    fromMedia(parsed.getPathById(part ?? parsed.documentPart!, id)) ?? documentImage(id, part);
  parsed.loadNumberingImage = async (id) =>
    (parsed.numberingPart ? fromMedia(parsed.getPathById(parsed.numberingPart, id)) : null) ?? numberingImage(id);
}

// Rows Word repeats at the top of each page; docx-preview parses them but draws them as any row.
function markHeaderRows(node: ParsedNode): void {
  if (node.type === 'row' && node.isHeader) node.className = [node.className, HEADER_ROW_CLASS].filter(Boolean).join(' ');
  for (const child of node.children ?? []) markHeaderRows(child);
}

// The leading rows marked by docx-preview, or counted by the fidelity model (docx-preview reads a
// w:tblHeader without a value as off, where Word means on).
function moveHeaderRowsIntoHeads(container: HTMLElement, counted: number[]): void {
  Array.from(container.querySelectorAll('section.docx table')).forEach((table, index) => {
    const rows = Array.from((table as HTMLTableElement).rows);
    const marked = rows.findIndex((row) => !row.classList.contains(HEADER_ROW_CLASS));
    const leading = rows.slice(0, Math.max(marked === -1 ? rows.length : marked, counted[index] ?? 0));
    if (leading.length === 0 || leading.length === rows.length || (table as HTMLTableElement).tHead) return;
    (table as HTMLTableElement).createTHead().append(...leading);
  });
}

function sandboxFrames(node: Node): void {
  if (!(node instanceof Element)) return;
  const frames = node.tagName === 'IFRAME' ? [node] : Array.from(node.querySelectorAll('iframe'));
  for (const frame of frames) frame.setAttribute('sandbox', '');
}

// A picture cropped inside a tiny positioned box must not be shrunk to fit that box.
function freeClippedImages(container: HTMLElement): number {
  let freed = 0;
  for (const image of container.querySelectorAll('img')) {
    let ancestor = image.parentElement;
    for (let level = 0; level < 4 && ancestor && ancestor !== container; level++, ancestor = ancestor.parentElement) {
      const position = ancestor.style.position;
      const tiny = (value: string) => value !== '' && Number.parseFloat(value) <= 0.5;
      if (['absolute', 'relative', 'fixed'].includes(position) && (tiny(ancestor.style.width) || tiny(ancestor.style.height))) {
        image.style.maxWidth = 'none';
        image.style.maxHeight = 'none';
        freed++;
        break;
      }
    }
  }
  return freed;
}

async function fontsAndFrames(document: Document): Promise<void> {
  await Promise.race([document.fonts.ready, new Promise((resolve) => setTimeout(resolve, FONT_WAIT_MS))]);
  for (let i = 0; i < 2; i++) {
    await new Promise<void>((resolve) => {
      const timer = setTimeout(resolve, FRAME_FALLBACK_MS);
      requestAnimationFrame(() => {
        clearTimeout(timer);
        resolve();
      });
    });
  }
}

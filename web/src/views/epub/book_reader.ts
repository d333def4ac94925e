// Reads an EPUB into one HTML document and its table of contents.
import { BookArchive, EPUB_LIMITS, TOO_LARGE } from './book_archive';
import { collapsedText, headingEntries, matchEntries, navDocumentEntries, ncxEntries, type EpubTocEntry } from './book_contents';
import { bookDocument } from './book_document';
import { folderOf, imageMime, resolveBookPath } from './book_paths';
import { cleanChapter, inlinePictures, markBookLinks } from './chapter_cleanup';
import { exceedsDepth } from './markup_depth';

export interface EpubBook {
  html: string;
  toc: EpubTocEntry[];
  // Book path → index of its chapter section.
  chapters: ReadonlyMap<string, number>;
}

export const NO_CONTAINER = '不是有效 EPUB（缺 META-INF/container.xml）';
export const NO_OPF_PATH = 'EPUB 损坏：找不到 OPF 路径';
export const NO_OPF = 'EPUB 损坏：读不到 OPF';
export const NO_CHAPTERS = 'EPUB 没有可读的章节内容';
export const TOO_DEEP = 'EPUB 损坏：章节嵌套过深';
export const CANCELLED = 'cancelled';

interface ManifestItem {
  path: string;
  mediaType: string;
  properties: string;
}

export interface ReadOptions {
  accent: string;
  limits?: typeof EPUB_LIMITS;
  // Checked between chapters: a view that went away stops the reading.
  cancelled?(): boolean;
}

const byLocalName = (root: Document | Element, name: string) => Array.from(root.getElementsByTagNameNS('*', name));
const parseXml = (text: string) => new DOMParser().parseFromString(text, 'application/xml');
const isChapterType = (item: ManifestItem) =>
  /xhtml|html|xml/.test(item.mediaType) || /\.(htm|html|xhtml)$/i.test(item.path);

function parseChapter(text: string): { doc: Document; body: Element } | null {
  const xhtml = new DOMParser().parseFromString(text, 'application/xhtml+xml');
  const body = xhtml.getElementsByTagName('parsererror').length ? null : byLocalName(xhtml, 'body')[0];
  if (body) return { doc: xhtml, body };
  const html = new DOMParser().parseFromString(text, 'text/html');
  return html.body ? { doc: html, body: html.body } : null;
}

function base64(bytes: Uint8Array): string {
  let binary = '';
  for (let at = 0; at < bytes.length; at += 0x8000) binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  return btoa(binary);
}

export async function readEpub(bytes: Uint8Array, options: ReadOptions): Promise<EpubBook> {
  const archive = await BookArchive.open(bytes, options.limits);
  const checkCancelled = () => {
    if (options.cancelled?.()) throw new Error(CANCELLED);
  };

  const container = await archive.text('META-INF/container.xml');
  if (container === null) throw new Error(NO_CONTAINER);
  const opfPath = byLocalName(parseXml(container), 'rootfile')[0]?.getAttribute('full-path');
  if (!opfPath) throw new Error(NO_OPF_PATH);
  const opfFile = resolveBookPath('', opfPath);
  const opfText = await archive.text(opfFile);
  if (opfText === null) throw new Error(NO_OPF);
  const opf = parseXml(opfText);
  const opfFolder = folderOf(opfFile);

  const manifest = new Map<string, ManifestItem>();
  for (const item of byLocalName(opf, 'item')) {
    const id = item.getAttribute('id');
    const href = item.getAttribute('href');
    if (!id || href === null) continue;
    manifest.set(id, {
      path: resolveBookPath(opfFolder, href),
      mediaType: item.getAttribute('media-type') ?? '',
      properties: item.getAttribute('properties') ?? '',
    });
  }
  const title = collapsedText(byLocalName(opf, 'title')[0]?.textContent) || 'EPUB';

  const pictures = new Map<string, string | null>();
  const inlineFrom = (folder: string) => async (reference: string) => {
    const path = resolveBookPath(folder, reference.split('#')[0]!);
    if (!pictures.has(path)) {
      const data = await archive.bytes(path);
      pictures.set(path, data && `data:${imageMime(path)};base64,${base64(data)}`);
    }
    return pictures.get(path)!;
  };

  const chapters = new Map<string, number>();
  const headings: string[] = [];
  const sections: string[] = [];
  const holder = document.implementation.createHTMLDocument('');
  const spine = byLocalName(opf, 'spine')[0];
  for (const itemref of spine ? byLocalName(spine, 'itemref') : []) {
    checkCancelled();
    const item = manifest.get(itemref.getAttribute('idref') ?? '');
    if (!item || !isChapterType(item) || chapters.has(item.path)) continue;
    const text = await archive.text(item.path);
    if (text === null) continue;
    if (exceedsDepth(text)) throw new Error(TOO_DEEP);
    const parsed = parseChapter(text);
    if (!parsed) continue;
    cleanChapter(parsed.body);
    await inlinePictures(parsed.body, inlineFrom(folderOf(item.path)));
    markBookLinks(parsed.body, item.path, (reference) => resolveBookPath(folderOf(item.path), reference));
    const index = sections.length;
    chapters.set(item.path, index);
    const heading = byLocalName(parsed.body, '*').find((element) => /^h[1-3]$/i.test(element.localName));
    headings.push(collapsedText(heading?.textContent) || collapsedText(byLocalName(parsed.doc, 'title')[0]?.textContent));
    const section = holder.createElement('section');
    section.className = 'epub-chap';
    section.setAttribute('data-epub-chap', String(index));
    for (const child of Array.from(parsed.body.childNodes)) section.appendChild(holder.importNode(child, true));
    sections.push(section.outerHTML);
  }
  if (sections.length === 0) throw new Error(NO_CHAPTERS);

  const toc = (await contentsEntries(archive, opf, manifest, chapters)) ?? headingEntries(headings);
  return { html: bookDocument(title, sections, options.accent), toc, chapters };
}

// The navigation document's entries, else the NCX file's; null when neither gives any.
async function contentsEntries(
  archive: BookArchive,
  opf: Document,
  manifest: ReadonlyMap<string, ManifestItem>,
  chapters: ReadonlyMap<string, number>,
): Promise<EpubTocEntry[] | null> {
  const items = [...manifest.values()];
  const nav = items.find((item) => item.properties.split(/\s+/).includes('nav'));
  const spineToc = byLocalName(opf, 'spine')[0]?.getAttribute('toc');
  const ncx = (spineToc ? manifest.get(spineToc) : undefined) ?? items.find((item) => item.mediaType === 'application/x-dtbncx+xml');
  const sources = [
    { item: nav, entries: (doc: Document) => navDocumentEntries(doc) },
    { item: ncx, entries: (doc: Document) => ncxEntries(doc) },
  ];
  for (const { item, entries } of sources) {
    if (!item) continue;
    try {
      const text = await archive.text(item.path);
      if (text === null) continue;
      const parsed = item === nav ? parseChapter(text)?.doc : parseXml(text);
      const found = parsed ? matchEntries(entries(parsed), item.path, chapters) : [];
      if (found.length) return found;
    } catch (error) {
      // A damaged table is passed over; a book too large to read is not.
      if (error instanceof Error && error.message === TOO_LARGE) throw error;
    }
  }
  return null;
}

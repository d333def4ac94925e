// Small EPUB books made with JSZip for the tests.
import JSZip from 'jszip';

export interface BookChapter {
  // Path inside the book, e.g. "OEBPS/Text/ch1.xhtml".
  path: string;
  body: string;
  title?: string;
}

export interface BookSpec {
  title?: string;
  chapters: BookChapter[];
  // Further members by path (pictures, a navigation document, an NCX file).
  files?: Record<string, string | Uint8Array>;
  // Manifest items beyond the chapters: id → [href relative to the OPF, media type, properties].
  items?: Record<string, [string, string, string?]>;
  spineToc?: string;
  opfPath?: string;
  omitContainer?: boolean;
}

export const xhtmlChapter = (body: string, title = '') =>
  `<?xml version="1.0" encoding="utf-8"?>
<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops"><head><title>${title}</title></head><body>${body}</body></html>`;

function relativeTo(folder: string, path: string): string {
  return folder && path.startsWith(folder) ? path.slice(folder.length) : path;
}

export async function makeEpub(spec: BookSpec): Promise<Uint8Array> {
  const zip = new JSZip();
  const opfPath = spec.opfPath ?? 'OEBPS/content.opf';
  const folder = opfPath.includes('/') ? opfPath.slice(0, opfPath.lastIndexOf('/') + 1) : '';
  zip.file('mimetype', 'application/epub+zip');
  if (!spec.omitContainer) {
    zip.file(
      'META-INF/container.xml',
      `<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles><rootfile full-path="${opfPath}" media-type="application/oebps-package+xml"/></rootfiles></container>`,
    );
  }
  const items = spec.chapters.map((chapter, i) => `<item id="c${i}" href="${relativeTo(folder, chapter.path)}" media-type="application/xhtml+xml"/>`);
  for (const [id, [href, type, properties]] of Object.entries(spec.items ?? {})) {
    items.push(`<item id="${id}" href="${href}" media-type="${type}"${properties ? ` properties="${properties}"` : ''}/>`);
  }
  const spine = spec.chapters.map((_, i) => `<itemref idref="c${i}"/>`).join('');
  zip.file(
    opfPath,
    `<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="3.0"><metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>${spec.title ?? 'A Book'}</dc:title></metadata><manifest>${items.join('')}</manifest><spine${spec.spineToc ? ` toc="${spec.spineToc}"` : ''}>${spine}</spine></package>`,
  );
  for (const chapter of spec.chapters) zip.file(chapter.path, xhtmlChapter(chapter.body, chapter.title));
  for (const [path, data] of Object.entries(spec.files ?? {})) zip.file(path, data);
  return zip.generateAsync({ type: 'uint8array', compression: 'DEFLATE' });
}

// What reading a book cannot do with less: JSZip inflating every member once.
export async function inflateEveryMember(bytes: Uint8Array): Promise<number> {
  const zip = await JSZip.loadAsync(bytes);
  let total = 0;
  for (const member of Object.values(zip.files)) total += (await member.async('uint8array')).length;
  return total;
}

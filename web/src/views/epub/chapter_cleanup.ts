// A chapter stays a book: nothing in it can run, load a page, or navigate its frame.

const REMOVED = ['script', 'link', 'style', 'meta', 'base', 'iframe', 'frame', 'object', 'embed', 'form'];

export function cleanChapter(body: Element): void {
  for (const name of REMOVED) {
    for (const element of Array.from(body.getElementsByTagNameNS('*', name))) element.remove();
  }
  for (const element of Array.from(body.getElementsByTagName('*'))) {
    for (const attribute of Array.from(element.attributes)) {
      if (attribute.name.toLowerCase().startsWith('on')) element.removeAttributeNode(attribute);
    }
  }
}

const XLINK = 'http://www.w3.org/1999/xlink';
const EXTERNAL = /^(?:data:|https?:)/i;

// Pictures named by a book path are replaced by data URIs from `inline` (null: not in the book).
export async function inlinePictures(body: Element, inline: (reference: string) => Promise<string | null>): Promise<void> {
  const pictures = [...Array.from(body.getElementsByTagNameNS('*', 'img')), ...Array.from(body.getElementsByTagNameNS('*', 'image'))];
  for (const picture of pictures) {
    const isImg = picture.localName.toLowerCase() === 'img';
    const source = picture.getAttribute(isImg ? 'src' : 'href') ?? picture.getAttributeNS(XLINK, 'href') ?? picture.getAttribute('src');
    if (!source || EXTERNAL.test(source.trim())) continue;
    const data = await inline(source.trim());
    picture.removeAttributeNS(XLINK, 'href');
    if (data === null) picture.removeAttribute(isImg ? 'src' : 'href');
    else picture.setAttribute(isImg ? 'src' : 'href', data);
  }
}

// Marks the book's own links with the book path they lead to: once the chapters are one
// document, their relative addresses no longer mean anything.
export const BOOK_LINK_ATTRIBUTE = 'data-epub-link';
const LEAVES_BOOK = /^[a-z][a-z0-9+.-]*:/i;

export function markBookLinks(body: Element, chapterPath: string, resolve: (reference: string) => string): void {
  for (const link of Array.from(body.getElementsByTagNameNS('*', 'a'))) {
    const href = (link.getAttribute('href') ?? link.getAttributeNS(XLINK, 'href') ?? '').trim();
    if (!href || LEAVES_BOOK.test(href)) continue;
    const hash = href.indexOf('#');
    const path = hash < 0 ? href : href.slice(0, hash);
    const fragment = hash < 0 ? '' : href.slice(hash);
    link.setAttribute(BOOK_LINK_ATTRIBUTE, `${path ? resolve(path) : chapterPath}${fragment}`);
  }
}

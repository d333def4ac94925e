// The book's table of contents: from its navigation document, else its NCX file, else
// the chapters' headings.
import { folderOf, resolveBookPath, splitTarget } from './book_paths';

export interface EpubTocEntry {
  label: string;
  // 1 = top.
  level: number;
  // Index of the chapter section.
  chapter: number;
  // An element id inside the chapter, or empty.
  fragment: string;
}

// A contents item as the book names it, before it is matched to a chapter.
export interface NamedEntry {
  label: string;
  level: number;
  href: string;
}

const OPS_NAMESPACE = 'http://www.idpf.org/2007/ops';

export const collapsedText = (text: string | null | undefined) => (text ?? '').replace(/\s+/g, ' ').trim();

const byLocalName = (root: Document | Element, name: string) => Array.from(root.getElementsByTagNameNS('*', name));

const childElements = (element: Element, name: string) =>
  Array.from(element.children).filter((child) => child.localName.toLowerCase() === name);

function navTypes(nav: Element): string {
  return [nav.getAttributeNS(OPS_NAMESPACE, 'type'), nav.getAttribute('epub:type'), nav.getAttribute('type')].join(' ');
}

// The first element below `root` (not inside a nested list) with one of the names.
function firstOutsideLists(root: Element, names: string[]): Element | null {
  for (const name of names) {
    const found = byLocalName(root, name).find((element) => element.closest('ol') === root.closest('ol'));
    if (found) return found;
  }
  return null;
}

function walkNavList(list: Element, level: number, into: NamedEntry[]): void {
  for (const item of childElements(list, 'li')) {
    const anchor = firstOutsideLists(item, ['a', 'span']);
    const label = collapsedText(anchor?.textContent);
    if (label) into.push({ label, level, href: anchor?.getAttribute('href') ?? '' });
    for (const nested of childElements(item, 'ol')) walkNavList(nested, label ? level + 1 : level, into);
  }
}

export function navDocumentEntries(nav: Document): NamedEntry[] {
  const navs = byLocalName(nav, 'nav');
  const toc = navs.find((element) => /(^|\s)toc(\s|$)/.test(navTypes(element))) ?? navs[0];
  const entries: NamedEntry[] = [];
  if (!toc) return entries;
  const lists = byLocalName(toc, 'ol').filter((list) => {
    const outer = list.parentElement?.closest('ol');
    return !outer || !toc.contains(outer);
  });
  for (const list of lists) walkNavList(list, 1, entries);
  return entries;
}

function walkNavPoints(parent: Element, level: number, into: NamedEntry[]): void {
  for (const point of childElements(parent, 'navpoint')) {
    const labelElement = childElements(point, 'navlabel')[0];
    const text = labelElement ? childElements(labelElement, 'text')[0] : undefined;
    const content = childElements(point, 'content')[0];
    into.push({ label: collapsedText(text?.textContent), level, href: content?.getAttribute('src') ?? '' });
    walkNavPoints(point, level + 1, into);
  }
}

export function ncxEntries(ncx: Document): NamedEntry[] {
  const entries: NamedEntry[] = [];
  const map = Array.from(ncx.getElementsByTagName('*')).find((element) => element.localName.toLowerCase() === 'navmap');
  if (map) walkNavPoints(map, 1, entries);
  return entries;
}

// Matches named entries to chapters (dropping the rest) and keeps each level at most one
// deeper than the entry before it.
export function matchEntries(named: NamedEntry[], contentsPath: string, chapters: ReadonlyMap<string, number>): EpubTocEntry[] {
  const entries: EpubTocEntry[] = [];
  for (const { label, level, href } of named) {
    const target = splitTarget(href);
    const chapter = chapters.get(resolveBookPath(folderOf(contentsPath), target.path));
    if (chapter === undefined) continue;
    const previous = entries.at(-1)?.level ?? 0;
    entries.push({ label, level: Math.max(1, Math.min(level, previous + 1)), chapter, fragment: target.fragment });
  }
  return entries;
}

// Without a usable table, chapter headings stand in when there are at least two.
export function headingEntries(headings: ReadonlyArray<string>): EpubTocEntry[] {
  const entries = headings.flatMap((label, chapter) => (label ? [{ label, level: 1, chapter, fragment: '' }] : []));
  return entries.length >= 2 ? entries : [];
}

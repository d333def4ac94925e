// Pasted HTML reduced to what the editor's Markdown model keeps. Only HTML made wholly of
// the program's own islands, rich blocks and controlled tags passes as it is.
import { parseAdvancedTable } from '../advanced_table.ts';
import { controlledMarkFromElement } from '../appearance_from_html.ts';
import { APPEARANCE_PALETTE, type PaletteColour } from '../appearance_palette.ts';
import { controlledClose, controlledOpen } from '../controlled_tags.ts';
import { parseHtmlFragment } from '../html_fragment.ts';
import { parseLayout } from '../layout_columns.ts';
import { validateRichBlock } from '../rich_block.ts';
import { hasControlCharacter, isAbsoluteImagePath, isPastedDataImage, isRelativeImageReference, isWebImage } from './image_sources.ts';
import { convertWordLists } from './word_lists.ts';

export interface PasteResult {
  html: string;
  degraded: boolean;
}

const DANGEROUS_TAGS = ['script', 'style', 'iframe', 'object', 'embed', 'link', 'meta', 'base', 'svg', 'math', 'canvas', 'template', 'noscript', 'audio', 'video', 'source'];
const KEPT_TAGS = new Set(['p', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'strong', 'b', 'em', 'i', 's', 'del', 'u', 'code', 'pre', 'blockquote', 'ul', 'ol', 'li', 'br', 'hr', 'table', 'thead', 'tbody', 'tr', 'th', 'td']);
const CONTAINERS = new Set(['div', 'section', 'article', 'header', 'footer', 'main', 'aside', 'nav', 'figure', 'figcaption', 'center']);
const BLOCK_CONTENT = 'p, h1, h2, h3, h4, h5, h6, ul, ol, li, table, pre, blockquote, hr, img[data-type="image-block"], ' + Array.from(CONTAINERS).join(', ');
const RICH_BLOCK_TAGS = new Set(['p', 'h2', 'h3', 'h4', 'h5', 'h6', 'ul', 'ol', 'blockquote', 'aside', 'pre', 'figure', 'a', 'div']);
const IMAGE_WRAPPERS = new Set(['p', 'figure', 'a', 'span', 'section', 'div', 'center']);
const LAZY_SOURCES = ['data-src', 'data-original', 'data-actualsrc'];
const CODE_LANGUAGE = /(?:^|\s)(?:language|lang)-([A-Za-z0-9_+#.-]{1,32})(?=\s|$)/;
const RICH_LINK_TITLE = /^tiru:(?:bookmark|audio|video|file)$/;
const SCRIPT_VALUE = /^\s*(?:javascript|vbscript):/i;
// The editor copies its own slices with this marker; the editor reads it back when pasting.
const SLICE_MARKER = 'data-pm-slice';

const elementsOf = (root: ParentNode): Element[] => Array.from(root.querySelectorAll('*'));

// Browsers put a bare charset declaration in front of copied HTML; it is no content.
const isCharsetMeta = (element: Element): boolean =>
  element.localName === 'meta' && element.attributes.length === 1 && element.hasAttribute('charset');

function isDangerousElement(element: Element): boolean {
  return DANGEROUS_TAGS.includes(element.localName) && !isCharsetMeta(element);
}

function hasDangerousAttribute(element: Element): boolean {
  return Array.from(element.attributes).some(({ name, value }) => {
    const lower = name.toLowerCase();
    return lower.startsWith('on') || lower === 'srcdoc' || SCRIPT_VALUE.test(value);
  });
}

// An island the editor cannot hold as its node (an advanced table opening a list item) shows
// as a span holding its source.
function editorIsland(element: Element): boolean {
  if (element.localName !== 'span' || element.getAttribute('data-type') !== 'html') return false;
  const value = element.getAttribute('data-value') ?? '';
  return parseAdvancedTable(value).ok || parseLayout(value).ok;
}

function isValidRichBlockElement(element: Element): boolean {
  if (!RICH_BLOCK_TAGS.has(element.localName)) return false;
  try {
    return validateRichBlock(element).ok;
  } catch {
    return false;
  }
}

function coversSubtree(element: Element): boolean {
  if (element.localName === 'div' && element.getAttribute('data-tiru-layout') === '1') return parseLayout(element.outerHTML).ok;
  if (element.localName === 'table' && element.getAttribute('data-tiru-table') === '1') return parseAdvancedTable(element.outerHTML).ok;
  return editorIsland(element) || isValidRichBlockElement(element);
}

// Every element is, or lies inside, a valid island or rich block, or is a controlled tag.
function allCovered(root: ParentNode): boolean {
  for (const element of Array.from(root.children)) {
    if (isCharsetMeta(element) || coversSubtree(element)) continue;
    if (!controlledMarkFromElement(element) || !allCovered(element)) return false;
  }
  return true;
}

export function isTrustedPaste(html: string): boolean {
  const root = parseHtmlFragment(html);
  const elements = elementsOf(root);
  if (elements.some((element) => isDangerousElement(element) || hasDangerousAttribute(element))) return false;
  const marked = elements.some((element) => Array.from(element.attributes).some(({ name }) => name.startsWith('data-tiru-')) || editorIsland(element));
  return marked && allCovered(root);
}

function removeDangerous(root: DocumentFragment): boolean {
  let degraded = false;
  for (const element of elementsOf(root)) {
    if (!root.contains(element)) continue;
    if (isCharsetMeta(element)) element.remove();
    else if (isDangerousElement(element)) {
      element.remove();
      degraded = true;
    }
  }
  return degraded;
}

function rememberCodeLanguages(root: DocumentFragment): Map<Element, string> {
  const languages = new Map<Element, string>();
  for (const pre of Array.from(root.querySelectorAll('pre'))) {
    for (const element of [pre, ...Array.from(pre.querySelectorAll('code'))]) {
      const match = CODE_LANGUAGE.exec(element.getAttribute('class') ?? '');
      if (match) {
        languages.set(pre, match[1]!.toLowerCase());
        break;
      }
    }
  }
  return languages;
}

function imageSource(image: Element): string {
  const src = (image.getAttribute('src') ?? '').trim();
  if (src === '' || /^data:/i.test(src)) {
    const lazy = LAZY_SOURCES.map((name) => (image.getAttribute(name) ?? '').trim()).find((value) => /^https?:\/\//i.test(value));
    if (lazy) return lazy;
  }
  return src;
}

const isTinySide = (value: string | null): boolean => value !== null && /^\s*\d+(?:\.\d+)?\s*(?:px)?\s*$/i.test(value) && Number.parseFloat(value) <= 2;

function usableImage(image: Element, source: string, fromEditor: boolean): boolean {
  if (isWebImage(source)) return !isTinySide(image.getAttribute('width')) && !isTinySide(image.getAttribute('height'));
  if (fromEditor && (isAbsoluteImagePath(source) || isRelativeImageReference(source))) return true;
  return isPastedDataImage(source);
}

function convertImages(root: DocumentFragment, fromEditor: boolean): boolean {
  let degraded = false;
  for (const image of Array.from(root.querySelectorAll('img'))) {
    const source = imageSource(image);
    if (!usableImage(image, source, fromEditor)) {
      image.replaceWith((image.getAttribute('alt') ?? '').trim());
      degraded = true;
      continue;
    }
    const block = image.ownerDocument.createElement('img');
    block.setAttribute('data-type', 'image-block');
    block.setAttribute('src', source);
    const caption = [image.getAttribute('caption'), image.getAttribute('alt')].find((text) => text !== null && text.trim() !== '');
    if (caption) block.setAttribute('caption', caption);
    const ratio = Number(image.getAttribute('ratio') ?? '');
    if (ratio > 0 && ratio <= 100) block.setAttribute('ratio', String(ratio));
    image.replaceWith(block);
  }
  return degraded;
}

const compact = (value: string): string => value.toLowerCase().replace(/\s+/g, '');

function rgbForms(hex: string): string[] {
  const value = Number.parseInt(hex.slice(1), 16);
  const channels = `${(value >> 16) & 255},${(value >> 8) & 255},${value & 255}`;
  return [hex, `rgb(${channels})`, `rgba(${channels},1)`];
}

function paletteMatch(value: string | undefined, side: 'text' | 'background'): PaletteColour | undefined {
  if (value === undefined) return undefined;
  const wanted = compact(value);
  return APPEARANCE_PALETTE.find((colour) => rgbForms(colour[side]).includes(wanted));
}

function styleDeclarations(element: Element): Map<string, string> {
  const declarations = new Map<string, string>();
  for (const part of (element.getAttribute('style') ?? '').split(';')) {
    const colon = part.indexOf(':');
    if (colon > 0) declarations.set(part.slice(0, colon).trim().toLowerCase(), part.slice(colon + 1).trim());
  }
  return declarations;
}

function replaceWithHtml(element: Element, open: string[], close: string[]): void {
  const holder = element.ownerDocument.createElement('template');
  holder.innerHTML = open.join('') + close.join('');
  let innermost = holder.content.firstElementChild!;
  while (innermost.firstElementChild) innermost = innermost.firstElementChild;
  innermost.append(...Array.from(element.childNodes));
  element.replaceWith(holder.content);
}

// A span or font with a palette colour becomes controlled colour spans; null when none matched.
function convertColour(element: Element): boolean | null {
  const style = styleDeclarations(element);
  const textValue = style.get('color') ?? (element.localName === 'font' ? element.getAttribute('color') ?? undefined : undefined);
  const backgroundValue = style.get('background-color') ?? style.get('background');
  const text = paletteMatch(textValue, 'text');
  const background = paletteMatch(backgroundValue, 'background');
  if (!text && !background) return null;
  const otherStyles = Array.from(style.keys()).filter((name) => !['color', 'background-color', 'background'].includes(name));
  const otherAttributes = Array.from(element.attributes).filter(({ name }) => name !== 'style' && !(element.localName === 'font' && name === 'color'));
  const unmatched = (textValue !== undefined && !text) || (backgroundValue !== undefined && !background);
  const open: string[] = [];
  const close: string[] = [];
  if (text) open.push(controlledOpen('text-color', text.token)), close.push(controlledClose('text-color'));
  if (background) open.push(controlledOpen('background-color', background.token)), close.push(controlledClose('background-color'));
  replaceWithHtml(element, open, close);
  return otherStyles.length > 0 || otherAttributes.length > 0 || unmatched;
}

function isSafeLinkTarget(href: string): boolean {
  const trimmed = href.trim();
  if (/^(?:https?|mailto):/i.test(trimmed)) return !hasControlCharacter(trimmed);
  return trimmed !== '' && !/^[A-Za-z][A-Za-z0-9+.-]*:/.test(trimmed) && !trimmed.startsWith('//') && !hasControlCharacter(trimmed);
}

function unwrap(element: Element): void {
  element.replaceWith(...Array.from(element.childNodes));
}

function convertLink(element: Element): boolean {
  const href = element.getAttribute('href');
  if (href === null || !isSafeLinkTarget(href)) {
    unwrap(element);
    return true;
  }
  let degraded = false;
  for (const { name, value } of Array.from(element.attributes)) {
    if (name === 'href' || name === SLICE_MARKER || (name === 'title' && RICH_LINK_TITLE.test(value))) continue;
    element.removeAttribute(name);
    degraded = true;
  }
  return degraded;
}

function convertContainer(element: Element): void {
  if (element.querySelector(BLOCK_CONTENT)) return unwrap(element);
  const paragraph = element.ownerDocument.createElement('p');
  paragraph.append(...Array.from(element.childNodes));
  element.replaceWith(paragraph);
}

function stripAttributes(element: Element, language: string | undefined): boolean {
  let degraded = false;
  for (const { name } of Array.from(element.attributes)) {
    if (name === SLICE_MARKER) continue;
    element.removeAttribute(name);
    degraded = true;
  }
  if (language) element.setAttribute('data-language', language);
  return degraded;
}

const isImageBlock = (element: Element): boolean => element.localName === 'img' && element.getAttribute('data-type') === 'image-block';

// One element, children already done; answers whether something was lost.
function normaliseElement(element: Element, languages: Map<Element, string>): boolean {
  const tag = element.localName;
  if (isImageBlock(element) || editorIsland(element)) return false;
  if (tag === 'u' || tag === 'span') {
    if (controlledMarkFromElement(element)) return false;
  }
  if (tag === 'span' || tag === 'font') {
    const colour = convertColour(element);
    if (colour !== null) return colour;
  }
  if (tag === 'a') return convertLink(element);
  if (KEPT_TAGS.has(tag)) return stripAttributes(element, languages.get(element));
  if (CONTAINERS.has(tag)) convertContainer(element);
  else unwrap(element);
  return true;
}

function onlyImagesInside(wrapper: Element): boolean {
  if ((wrapper.textContent ?? '').trim() !== '') return false;
  return Array.from(wrapper.querySelectorAll('*')).every((element) => isImageBlock(element) || element.localName === 'br' || element.querySelector('img[data-type="image-block"]') || !element.querySelector('img'));
}

function freeImageBlocks(root: DocumentFragment): void {
  for (const image of Array.from(root.querySelectorAll('img[data-type="image-block"]'))) {
    for (let parent = image.parentElement; parent && IMAGE_WRAPPERS.has(parent.localName) && onlyImagesInside(parent); parent = image.parentElement) {
      parent.replaceWith(...Array.from(parent.children).filter((child) => child.localName !== 'br'));
    }
  }
}

const isBlankOrZeroWidth = (text: string): boolean => text.replace(/[\s\u200b\u200c\u200d\ufeff]/g, '') === '';

function dropTrailingBreak(element: Element): void {
  let last = element.lastChild;
  while (last && last.nodeType === Node.TEXT_NODE && (last.textContent ?? '').trim() === '') last = last.previousSibling;
  if (last && last.nodeType === Node.ELEMENT_NODE && (last as Element).localName === 'br' && last.previousSibling) last.remove();
}

function cleanUp(root: DocumentFragment): void {
  for (const element of Array.from(root.querySelectorAll('p, li, h1, h2, h3, h4, h5, h6, td, th'))) dropTrailingBreak(element);
  for (const paragraph of Array.from(root.querySelectorAll('p'))) {
    if (paragraph.closest('td, th, li') || paragraph.querySelector('img') || paragraph.querySelector('span[data-type="html"]')) continue;
    if (isBlankOrZeroWidth(paragraph.textContent ?? '')) paragraph.remove();
  }
  const comments = root.ownerDocument!.createTreeWalker(root, NodeFilter.SHOW_COMMENT);
  const found: Node[] = [];
  for (let node = comments.nextNode(); node; node = comments.nextNode()) found.push(node);
  for (const comment of found) comment.parentNode?.removeChild(comment);
}

function serialise(root: DocumentFragment): string {
  const holder = root.ownerDocument!.createElement('div');
  holder.append(root);
  return holder.innerHTML;
}

// `fromThisProgram`: the clipboard carries this run's own marker, so local image paths in it
// were written by the editor and may be shown; from anywhere else they stay text.
export function normalizePastedHtml(html: string, fromThisProgram = false): PasteResult {
  if (isTrustedPaste(html)) return { html, degraded: false };
  const root = parseHtmlFragment(html);
  const fromEditor = fromThisProgram && root.querySelector(`[${SLICE_MARKER}]`) !== null;
  let degraded = removeDangerous(root);
  for (const element of elementsOf(root)) {
    if (hasDangerousAttribute(element)) {
      for (const { name, value } of Array.from(element.attributes)) {
        if (name.toLowerCase().startsWith('on') || name.toLowerCase() === 'srcdoc' || (SCRIPT_VALUE.test(value) && name !== 'href')) element.removeAttribute(name);
      }
      degraded = true;
    }
  }
  convertWordLists(root);
  const languages = rememberCodeLanguages(root);
  degraded = convertImages(root, fromEditor) || degraded;
  for (const element of elementsOf(root).reverse()) {
    degraded = normaliseElement(element, languages) || degraded;
  }
  freeImageBlocks(root);
  cleanUp(root);
  return { html: serialise(root), degraded };
}

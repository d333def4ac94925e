// Rich blocks: the canonical HTML of one editor block inside a table cell or layout column.
import { parseControlledTag, controlledOpen, controlledClose } from './controlled_tags.ts';
import { attributeNames, elementChildren, hasComment, onlyAttributes, openingTagText, parseHtmlFragment } from './html_fragment.ts';
import { escapeAttribute, escapeText, isSafeReference } from './rich_text_escaping.ts';

export interface RichBlock {
  kind: string;
  html: string;
}

export type BlockResult = { ok: true; block: RichBlock } | { ok: false; error: string };

const MAX_BLOCK_DEPTH = 8;
const MAX_INLINE_DEPTH = 16;
const CALLOUT_TOKENS = ['info', 'tip', 'warning', 'error', 'success'];
const RICH_LINK_KINDS = ['bookmark', 'audio', 'video', 'file'];
const CODE_LANGUAGE = /^[A-Za-z0-9_+#.-]{1,64}$/;
const SIMPLE_INLINE: Record<string, string> = { strong: 'strong', b: 'strong', em: 'em', i: 'em', s: 's', del: 's', code: 'code' };

const fail = (error: string): BlockResult => ({ ok: false, error });
const done = (kind: string, html: string): BlockResult => ({ ok: true, block: { kind, html } });

// Attributes in canonical order, each present one written escaped in double quotes.
function attributesText(element: Element, order: readonly string[]): string {
  return order
    .filter((name) => element.hasAttribute(name))
    .map((name) => ` ${name}="${escapeAttribute(element.getAttribute(name)!)}"`)
    .join('');
}

export function isValidImageRatio(text: string): boolean {
  if (!/^(?:0|[1-9]\d*)(?:\.\d+)?$/.test(text)) return false;
  const value = Number(text);
  return Number.isFinite(value) && value > 0 && value <= 100 && String(value) === text;
}

// Canonical inline content, or null when anything in it is not allowed.
export function serializeInline(parent: Node, depth = 0): string | null {
  if (depth > MAX_INLINE_DEPTH) return null;
  let html = '';
  for (const node of Array.from(parent.childNodes)) {
    if (node.nodeType === Node.TEXT_NODE) {
      html += escapeText(node.textContent ?? '');
      continue;
    }
    if (node.nodeType !== Node.ELEMENT_NODE) return null;
    const piece = serializeInlineElement(node as Element, depth + 1);
    if (piece === null) return null;
    html += piece;
  }
  return html;
}

function serializeInlineElement(element: Element, depth: number): string | null {
  if (depth > MAX_INLINE_DEPTH) return null;
  const tag = element.localName;
  const names = attributeNames(element);
  if (tag === 'br') return names.length === 0 ? '<br>' : null;
  const simple = SIMPLE_INLINE[tag];
  if (simple) {
    if (names.length > 0) return null;
    const inner = serializeInline(element, depth);
    return inner === null ? null : `<${simple}>${inner}</${simple}>`;
  }
  if (tag === 'a') {
    const href = element.getAttribute('href');
    if (!onlyAttributes(element, ['href', 'title']) || href === null || !isSafeReference(href, false)) return null;
    const inner = serializeInline(element, depth);
    return inner === null ? null : `<a${attributesText(element, ['href', 'title'])}>${inner}</a>`;
  }
  if (tag === 'span' && names.length === 1 && element.getAttribute('data-tiru-math') === 'inline') {
    return hasComment(element) ? null : `<span data-tiru-math="inline">${escapeText(element.textContent ?? '')}</span>`;
  }
  if (tag === 'u' || tag === 'span') {
    const controlled = parseControlledTag(openingTagText(element));
    if (!controlled) return null;
    const inner = serializeInline(element, depth);
    return inner === null ? null : `${controlledOpen(controlled.kind, controlled.token)}${inner}${controlledClose(controlled.kind)}`;
  }
  return null;
}

function validateChildren(children: Element[] | null, depth: number, error: string, innerErrors: 'keep' | 'replace'): { ok: true; html: string } | { ok: false; error: string } {
  if (!children || children.length === 0) return { ok: false, error };
  let html = '';
  for (const child of children) {
    const result = validateRichBlock(child, depth);
    if (!result.ok) return { ok: false, error: innerErrors === 'keep' ? result.error : error };
    html += result.block.html;
  }
  return { ok: true, html };
}

function validateTextBlock(element: Element, kind: string): BlockResult {
  if (element.attributes.length > 0) return fail('invalid text block attributes');
  const inner = serializeInline(element);
  if (inner === null) return fail('invalid inline content');
  return done(kind, `<${element.localName}>${inner}</${element.localName}>`);
}

function validateList(element: Element, depth: number): BlockResult {
  const tag = element.localName;
  const isTask = element.hasAttribute('data-tiru-task-list');
  if (!onlyAttributes(element, tag === 'ul' ? ['data-tiru-task-list'] : [])) return fail('invalid list attributes');
  if (depth > MAX_BLOCK_DEPTH) return fail('block depth exceeds 8');
  if (isTask && element.getAttribute('data-tiru-task-list') !== '1') return fail('invalid list attributes');
  const items = elementChildren(element);
  if (!items || items.length === 0 || items.some((item) => item.localName !== 'li')) return fail('invalid list items');
  let html = '';
  for (const item of items) {
    if (!onlyAttributes(item, isTask ? ['data-checked'] : [])) return fail('invalid list item attributes');
    const checked = item.getAttribute('data-checked');
    if (isTask && checked !== 'true' && checked !== 'false') return fail('invalid task state');
    const blocks = validateChildren(elementChildren(item), depth + 1, 'empty list item', 'keep');
    if (!blocks.ok) return fail(blocks.error);
    html += `<li${isTask ? ` data-checked="${checked}"` : ''}>${blocks.html}</li>`;
  }
  const kind = isTask ? 'task-list' : tag === 'ul' ? 'bullet-list' : 'ordered-list';
  return done(kind, `<${tag}${isTask ? ' data-tiru-task-list="1"' : ''}>${html}</${tag}>`);
}

function validateQuote(element: Element, depth: number): BlockResult {
  if (element.attributes.length > 0) return fail('invalid quote attributes');
  if (depth > MAX_BLOCK_DEPTH) return fail('block depth exceeds 8');
  const content = validateChildren(elementChildren(element), depth + 1, 'invalid quote content', 'replace');
  return content.ok ? done('quote', `<blockquote>${content.html}</blockquote>`) : fail(content.error);
}

function validateCallout(element: Element, depth: number): BlockResult {
  const token = element.getAttribute('data-tiru-callout');
  if (!onlyAttributes(element, ['data-tiru-callout']) || token === null) return fail('invalid callout attributes');
  if (depth > MAX_BLOCK_DEPTH) return fail('block depth exceeds 8');
  if (!CALLOUT_TOKENS.includes(token)) return fail('invalid callout token');
  const content = validateChildren(elementChildren(element), depth + 1, 'invalid callout content', 'replace');
  return content.ok ? done('callout', `<aside data-tiru-callout="${token}">${content.html}</aside>`) : fail(content.error);
}

function validateCode(element: Element): BlockResult {
  if (element.attributes.length > 0) return fail('invalid code attributes');
  const children = elementChildren(element);
  const code = children?.length === 1 && children[0]!.localName === 'code' ? children[0]! : null;
  if (!code || hasComment(code)) return fail('invalid code content');
  if (!onlyAttributes(code, ['data-language'])) return fail('invalid code metadata');
  const language = code.getAttribute('data-language') ?? '';
  if (language !== '' && !CODE_LANGUAGE.test(language)) return fail('invalid code language');
  const languageText = language === '' ? '' : ` data-language="${escapeAttribute(language)}"`;
  return done('code', `<pre><code${languageText}>${escapeText(code.textContent ?? '')}</code></pre>`);
}

function validateImage(element: Element): BlockResult {
  if (!onlyAttributes(element, ['data-tiru-image', 'data-tiru-ratio']) || element.getAttribute('data-tiru-image') !== '1') return fail('invalid image block');
  const ratio = element.getAttribute('data-tiru-ratio');
  if (ratio !== null && !isValidImageRatio(ratio)) return fail('invalid image ratio');
  const children = elementChildren(element);
  const image = children?.length === 1 && children[0]!.localName === 'img' ? children[0]! : null;
  if (!image) return fail('invalid image content');
  const src = image.getAttribute('src');
  if (!onlyAttributes(image, ['src', 'alt', 'title']) || src === null) return fail('invalid image attributes');
  if (!isSafeReference(src, true)) return fail('unsafe image source');
  return done('image', `<figure${attributesText(element, ['data-tiru-image', 'data-tiru-ratio'])}><img${attributesText(image, ['src', 'alt', 'title'])}></figure>`);
}

function validateRichLink(element: Element): BlockResult {
  const href = element.getAttribute('href');
  if (!onlyAttributes(element, ['data-tiru-rich-link', 'href', 'title']) || href === null) return fail('invalid rich link attributes');
  if (!RICH_LINK_KINDS.includes(element.getAttribute('data-tiru-rich-link')!) || !isSafeReference(href, false)) return fail('invalid rich link');
  const label = serializeInline(element);
  if (label === null) return fail('invalid rich link label');
  return done('rich-link', `<a${attributesText(element, ['data-tiru-rich-link', 'href', 'title'])}>${label}</a>`);
}

function validateMathBlock(element: Element): BlockResult {
  const onlyText = Array.from(element.childNodes).every((node) => node.nodeType === Node.TEXT_NODE);
  if (element.attributes.length !== 1 || element.getAttribute('data-tiru-math') !== 'block' || !onlyText) return fail('invalid math block');
  return done('math-block', `<div data-tiru-math="block">${escapeText(element.textContent ?? '')}</div>`);
}

export function validateRichBlock(element: Element, depth = 1): BlockResult {
  const tag = element.localName;
  if (tag === 'p') return validateTextBlock(element, 'paragraph');
  if (/^h[2-6]$/.test(tag)) return validateTextBlock(element, `heading-${tag[1]}`);
  if (tag === 'ul' || tag === 'ol') return validateList(element, depth);
  if (tag === 'blockquote') return validateQuote(element, depth);
  if (tag === 'aside') return validateCallout(element, depth);
  if (tag === 'pre') return validateCode(element);
  if (tag === 'figure') return validateImage(element);
  if (tag === 'a' && element.hasAttribute('data-tiru-rich-link')) return validateRichLink(element);
  if (tag === 'div' && element.hasAttribute('data-tiru-math')) return validateMathBlock(element);
  return fail(`unsupported block ${tag}`);
}

// The one element of an HTML text, whitespace around it ignored; null for anything else.
export function singleElement(html: string): Element | null {
  const children = elementChildren(parseHtmlFragment(html));
  return children?.length === 1 ? children[0]! : null;
}

export function parseRichBlock(html: string): RichBlock | null {
  try {
    const element = singleElement(html);
    const result = element ? validateRichBlock(element) : null;
    return result?.ok ? result.block : null;
  } catch {
    return null;
  }
}

// The invariant every consumer checks before trusting a stored block.
export function isValidRichBlock(value: unknown): value is RichBlock {
  if (typeof value !== 'object' || value === null) return false;
  const keys = Object.keys(value).sort();
  if (keys.length !== 2 || keys[0] !== 'html' || keys[1] !== 'kind') return false;
  const { kind, html } = value as RichBlock;
  if (typeof html !== 'string') return false;
  const parsed = parseRichBlock(html);
  return parsed !== null && parsed.kind === kind && parsed.html === html;
}

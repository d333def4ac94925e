// References in rendered Markdown: local files through the resolver, web links in a new
// context when asked, and links standing alone with a "tiru:" kind as rich-link cards.
import type { RenderOptions } from './render_markdown.ts';

const SCHEME = /^[A-Za-z][A-Za-z0-9+.-]*:/;
const RESOURCE_ATTRIBUTES: [string, string][] = [['img', 'src'], ['img', 'srcset'], ['source', 'src'], ['source', 'srcset'], ['video', 'src'], ['audio', 'src'], ['video', 'poster'], ['track', 'src']];

function resolveOne(reference: string, options: RenderOptions): string {
  const trimmed = reference.trim();
  if (trimmed === '' || trimmed.startsWith('#') || trimmed.startsWith('//') || SCHEME.test(trimmed)) return reference;
  try {
    if (options.resolveLocalResource) return options.resolveLocalResource(reference);
    if (options.baseHref) return new URL(trimmed, options.baseHref).href;
  } catch {
    return reference;
  }
  return reference;
}

export function resolveReferences(root: DocumentFragment, options: RenderOptions): void {
  const resolving = options.resolveLocalResource !== undefined || options.baseHref !== undefined;
  for (const [tag, name] of RESOURCE_ATTRIBUTES) {
    for (const element of Array.from(root.querySelectorAll(`${tag}[${name}]`))) {
      const value = element.getAttribute(name)!;
      const resolved = name === 'srcset'
        ? value.split(',').map((candidate) => candidate.trim().replace(/^\S+/, (url) => resolveOne(url, options))).join(', ')
        : resolveOne(value, options);
      element.setAttribute(name, resolved);
    }
  }
  if (options.imageLoadingHints || resolving) {
    for (const image of Array.from(root.querySelectorAll('img'))) {
      if (!image.hasAttribute('loading')) image.setAttribute('loading', 'lazy');
      if (!image.hasAttribute('decoding')) image.setAttribute('decoding', 'async');
    }
  }
  for (const link of Array.from(root.querySelectorAll('a[href]'))) {
    const href = link.getAttribute('href')!;
    if (resolving && !href.startsWith('#')) link.setAttribute('href', resolveOne(href, options));
    if (options.openExternalLinks && /^https?:/i.test(link.getAttribute('href')!)) {
      link.setAttribute('target', '_blank');
      link.setAttribute('rel', 'noopener noreferrer');
    }
  }
}

const CARD_KINDS = ['bookmark', 'audio', 'video', 'file'];

function cardScheme(href: string): string {
  return /^[A-Za-z]:[\\/]/.test(href) ? '' : (SCHEME.exec(href)?.[0].slice(0, -1).toLowerCase() ?? '');
}

function decoded(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

function subtitle(kind: string, href: string): string {
  try {
    const url = new URL(href);
    if (kind === 'bookmark') return url.hostname.replace(/^www\./i, '') + (url.pathname !== '/' ? url.pathname : '');
    return decoded(url.pathname.split('/').filter(Boolean).at(-1) ?? '');
  } catch {
    return decoded(href.split(/[\\/]/).filter(Boolean).at(-1) ?? '');
  }
}

function span(className: string, text?: string): HTMLSpanElement {
  const element = document.createElement('span');
  element.className = className;
  if (text !== undefined) element.textContent = text;
  return element;
}

export function turnLinksIntoCards(root: DocumentFragment): void {
  for (const link of Array.from(root.querySelectorAll<HTMLAnchorElement>('a[title^="tiru:"]'))) {
    const kind = link.title.slice('tiru:'.length);
    const href = link.getAttribute('href') ?? '';
    const paragraph = link.parentElement;
    if (!CARD_KINDS.includes(kind) || href === '' || paragraph?.localName !== 'p') continue;
    const alone = Array.from(paragraph.childNodes).every((node) => node === link || (node.nodeType === Node.TEXT_NODE && (node.textContent ?? '').trim() === ''));
    const scheme = cardScheme(href);
    const allowed = kind === 'bookmark' ? ['http', 'https'] : ['', 'http', 'https', 'file', 'asset'];
    if (!alone || !allowed.includes(scheme)) continue;
    const label = link.textContent?.trim() || href;
    link.removeAttribute('title');
    link.classList.add('md-rich-link-card', `md-rich-link-card-${kind}`);
    link.dataset.kind = kind;
    if (kind === 'audio' || kind === 'video') {
      const figure = document.createElement('figure');
      figure.className = `md-media-block md-media-block-${kind}`;
      const player = document.createElement(kind);
      player.controls = true;
      player.preload = 'metadata';
      player.src = href;
      if (player instanceof HTMLVideoElement) player.playsInline = true;
      const caption = document.createElement('figcaption');
      caption.append(link);
      figure.append(player, caption);
      paragraph.replaceWith(figure);
      continue;
    }
    const glyph = span('md-rich-link-card__glyph');
    glyph.setAttribute('aria-hidden', 'true');
    const copy = span('md-rich-link-card__copy');
    const strong = document.createElement('strong');
    strong.textContent = label;
    const small = document.createElement('small');
    small.textContent = subtitle(kind, href);
    copy.append(strong, small);
    link.replaceChildren(glyph, copy, span('md-rich-link-card__arrow', '↗'));
    paragraph.classList.add('md-rich-link-block', `md-rich-link-block-${kind}`);
  }
}

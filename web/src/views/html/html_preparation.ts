import { folderOf } from '../../documents/paths';
import { hydrateCss, rewriteCssUrls, type CssContext } from './html_css';
import { MARK, originalMark } from './html_markers';
import { folderAssetUrl, resolveLocalReference } from './html_references';

export interface PreparationReport {
  stylesheets: number;
  inlineStyles: number;
  scripts: number;
  modules: number;
  images: number;
  media: number;
  iframes: number;
  forms: number;
  localAbsoluteUrlsRewritten: number;
  cssUrlsRewritten: number;
  linkedStylesheetsInlined: number;
  metaRefreshDisabled: number;
}

export interface PreparedHtml {
  // The doctype followed by the prepared root element.
  html: string;
  report: PreparationReport | null;
}

export interface PreparationContext extends CssContext {
  // The HTML file's own path.
  path: string;
}

const DOCTYPE = /^\uFEFF?\s*(<!doctype[^>]*>)/i;

// Which elements carry which rewritable attribute.
const ATTRIBUTE_OWNERS: Array<[attribute: string, selector: string]> = [
  ['src', '[src]'],
  ['href', 'link[href], use[href], image[href]'],
  ['poster', '[poster]'],
  ['data', 'object[data]'],
  ['xlink:href', 'use, image'],
  ['background', '[background]'],
];

function count(doc: Document, selector: string): number {
  return doc.querySelectorAll(selector).length;
}

// The folder relative references resolve against, with the document's base element pointed at it.
function settleBase(doc: Document, documentFolder: string): string | null {
  const head = doc.head ?? doc.documentElement;
  const base = doc.querySelector('base[href]');
  if (!base) {
    const added = doc.createElement('base');
    added.setAttribute('href', folderAssetUrl(documentFolder));
    added.setAttribute(MARK.base, '1');
    head.prepend(added);
    return documentFolder;
  }
  const href = base.getAttribute('href') ?? '';
  const resolved = resolveLocalReference(href, documentFolder, 0);
  if (!resolved) return null;
  const folder = /[\\/]$/.test(href) ? resolved.path : folderOf(resolved.path);
  base.setAttribute(MARK.originalBaseHref, href);
  base.setAttribute('href', folderAssetUrl(folder));
  return folder;
}

function rewriteAttribute(element: Element, attribute: string, folder: string | null, generation: number): boolean {
  const mark = originalMark(attribute);
  const value = element.getAttribute(attribute);
  if (value === null || element.hasAttribute(mark)) return false;
  if (attribute === 'srcset') {
    if (value.includes('data:')) return false;
    let changed = false;
    const candidates = value.split(',').map((candidate) => {
      const [reference = '', ...descriptor] = candidate.trim().split(/\s+/);
      const resolved = resolveLocalReference(reference, folder, generation);
      if (!resolved) return candidate.trim();
      changed = true;
      return [resolved.url, ...descriptor].join(' ');
    });
    if (!changed) return false;
    element.setAttribute(mark, value);
    element.setAttribute(attribute, candidates.join(', '));
    return true;
  }
  const resolved = resolveLocalReference(value, folder, generation);
  if (!resolved) return false;
  element.setAttribute(mark, value);
  element.setAttribute(MARK.resourcePath, resolved.path);
  element.setAttribute(attribute, resolved.url);
  return true;
}

async function hydrateLinkedSheets(doc: Document, ctx: PreparationContext): Promise<number> {
  const links = [...doc.querySelectorAll('link[rel]')].filter((link) => {
    const rel = (link.getAttribute('rel') ?? '').toLowerCase().split(/\s+/);
    return rel.includes('stylesheet') && !rel.includes('alternate') && link.hasAttribute(MARK.resourcePath);
  });
  const inlined = await Promise.all(
    links.map(async (link) => {
      const path = link.getAttribute(MARK.resourcePath)!;
      let css: string;
      try {
        css = await hydrateCss(await ctx.readText(path), folderOf(path), ctx, new Set([path]));
      } catch {
        return false;
      }
      const media = (link.getAttribute('media') ?? '').trim();
      const style = doc.createElement('style');
      style.setAttribute(MARK.hydratedStylesheet, '1');
      style.textContent = media === '' || media.toLowerCase() === 'all' ? css : `@media ${media} {\n${css}\n}`;
      link.after(style);
      link.setAttribute(MARK.stylesheetRel, link.getAttribute('rel') ?? '');
      link.setAttribute('rel', 'x-tiru-stylesheet');
      return true;
    }),
  );
  return inlined.filter(Boolean).length;
}

async function rewriteStyles(doc: Document, folder: string | null, ctx: PreparationContext): Promise<number> {
  let rewritten = 0;
  for (const element of doc.querySelectorAll('[style]')) {
    const original = element.getAttribute('style')!;
    const { text, count: changed } = rewriteCssUrls(original, folder, ctx.generation);
    if (changed === 0) continue;
    rewritten += changed;
    element.setAttribute(MARK.originalStyle, original);
    element.setAttribute('style', text);
  }
  for (const style of doc.querySelectorAll('style')) {
    const original = style.textContent ?? '';
    const hydrated = await hydrateCss(original, folder, ctx);
    if (hydrated === original) continue;
    rewritten += 1;
    style.setAttribute(MARK.originalStyleText, original);
    style.textContent = hydrated;
  }
  return rewritten;
}

// The document as the frame shows it: local references point at asset URLs, linked local style
// sheets are inlined, a meta refresh is disabled; every change is marked for serialisation.
export async function prepareHtml(source: string, ctx: PreparationContext): Promise<PreparedHtml> {
  const doctype = DOCTYPE.exec(source)?.[1] ?? '';
  let doc: Document;
  try {
    doc = new DOMParser().parseFromString(source, 'text/html');
  } catch {
    return { html: source, report: null };
  }
  const root = doc.documentElement;
  root.setAttribute(MARK.doctype, doctype);
  const folder = settleBase(doc, folderOf(ctx.path));
  if (!doc.querySelector('meta[charset], meta[http-equiv="content-type" i]')) {
    const meta = doc.createElement('meta');
    meta.setAttribute('charset', 'utf-8');
    meta.setAttribute(MARK.charset, '1');
    (doc.head ?? root).prepend(meta);
  }
  let localAbsoluteUrlsRewritten = 0;
  for (const [attribute, selector] of [...ATTRIBUTE_OWNERS, ['srcset', '[srcset]'] as [string, string]]) {
    for (const element of doc.querySelectorAll(selector)) {
      if (element.hasAttribute(MARK.base) || element.tagName === 'BASE') continue;
      if (rewriteAttribute(element, attribute, folder, ctx.generation)) localAbsoluteUrlsRewritten += 1;
    }
  }
  const cssUrlsRewritten = await rewriteStyles(doc, folder, ctx);
  let metaRefreshDisabled = 0;
  for (const meta of doc.querySelectorAll('meta[http-equiv="refresh" i]')) {
    meta.setAttribute(MARK.metaRefresh, meta.getAttribute('content') ?? '');
    meta.setAttribute('http-equiv', 'x-tiru-disabled-refresh');
    metaRefreshDisabled += 1;
  }
  const report: PreparationReport = {
    stylesheets: count(doc, 'link[rel~="stylesheet" i]'),
    inlineStyles: count(doc, 'style'),
    scripts: count(doc, 'script'),
    modules: count(doc, 'script[type="module" i]'),
    images: count(doc, 'img'),
    media: count(doc, 'video, audio'),
    iframes: count(doc, 'iframe'),
    forms: count(doc, 'form'),
    localAbsoluteUrlsRewritten,
    cssUrlsRewritten,
    linkedStylesheetsInlined: await hydrateLinkedSheets(doc, ctx),
    metaRefreshDisabled,
  };
  return { html: `${doctype}${root.outerHTML}`, report };
}

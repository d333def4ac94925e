// The one Markdown renderer of the reading view and the exports: markdown-it with the
// system's rules, DOMPurify, then steps that build elements with createElement only.
import katex from 'katex';
import { extractFootnoteDefinitions } from './footnote_definitions.ts';
import { footnoteEnvironment, numberedLabels } from './footnote_references.ts';
import { frontMatterEntries } from './front_matter_entries.ts';
import { splitFrontMatter, type FrontMatter } from './front_matter.ts';
import { headingSlug, uniqueIds } from './heading_slugs.ts';
import { IMAGE_DATA_URI, rendererParser } from './markdown_renderer_parser.ts';
import { separateCalloutMarkers } from './callout_markers.ts';
import { sanitiseRendered } from './trusted_islands.ts';
import { markTaskLists } from './task_lists.ts';
import { resolveReferences, turnLinksIntoCards } from './rendered_links.ts';

export interface RenderOptions {
  headingIds?: boolean;
  baseHref?: string;
  resolveLocalResource?: (reference: string) => string;
  imageLoadingHints?: boolean;
  openExternalLinks?: boolean;
}

const escape = (text: string) => rendererParser().utils.escapeHtml(text);

function frontMatterBox(frontMatter: FrontMatter): string {
  const entries = frontMatterEntries(frontMatter);
  const content = entries.length > 0
    ? `<dl>${entries.map((entry) => `<div><dt>${escape(entry.key)}</dt><dd>${escape(entry.value)}</dd></div>`).join('')}</dl>`
    : `<pre><code>${escape(frontMatter.raw)}</code></pre>`;
  return `<section class="md-frontmatter" data-format="${frontMatter.format}" aria-label="Front Matter"><header>Front Matter</header>${content}</section>\n`;
}

function footnoteSection(footnotes: ReturnType<typeof footnoteEnvironment>, env: Record<string, unknown>): string {
  const labels = numberedLabels(footnotes);
  if (labels.length === 0) return '';
  const items = labels.map((label) => {
    const number = footnotes.numbers.get(label)!;
    const count = footnotes.referenceCounts.get(label) ?? 0;
    const links = Array.from({ length: count }, (_, index) => {
      const k = index + 1;
      return count === 1
        ? `<a class="footnote-backref" href="#fnref-${number}" aria-label="Back to reference">↩</a>`
        : `<a class="footnote-backref" href="#fnref-${number}${k > 1 ? `-${k}` : ''}" aria-label="Back to reference ${k}">↩<sup>${k}</sup></a>`;
    });
    const backrefs = count > 0 ? `<p class="footnote-backrefs">${links.join(' ')}</p>` : '';
    return `<li id="fn-${number}" role="doc-endnote">${rendererParser().render(footnotes.definitions.get(label)!, env)}${backrefs}</li>`;
  });
  return `<section class="footnotes" role="doc-endnotes"><hr><ol>${items.join('')}</ol></section>\n`;
}

function wrapTables(root: DocumentFragment): void {
  for (const table of Array.from(root.querySelectorAll('table'))) {
    if (table.parentElement?.closest('.md-table-scroll')) continue;
    const wrapper = document.createElement('div');
    wrapper.className = 'md-table-scroll';
    wrapper.setAttribute('role', 'region');
    wrapper.setAttribute('aria-label', 'Scrollable table');
    table.replaceWith(wrapper);
    wrapper.append(table);
  }
}

const TOC_MARKER = /^\s*(?:\[toc\]|\[\[toc\]\])\s*$/i;

function headingsAndContents(root: DocumentFragment, headingIds: boolean): void {
  const markers = Array.from(root.querySelectorAll('p')).filter((paragraph) => TOC_MARKER.test(paragraph.textContent ?? ''));
  if (!headingIds && markers.length === 0) return;
  const headings = Array.from(root.querySelectorAll<HTMLElement>('h1, h2, h3, h4, h5, h6'));
  const unique = uniqueIds();
  for (const heading of headings) heading.id = unique(heading.id || headingSlug(heading.textContent ?? ''));
  if (headings.length > 0) for (const marker of markers) marker.replaceWith(contentsNav(headings));
  if (!headingIds) return;
  for (const heading of headings) {
    const anchor = document.createElement('a');
    anchor.className = 'md-heading-anchor';
    anchor.href = `#${heading.id}`;
    anchor.setAttribute('aria-label', `Link to ${heading.textContent?.trim() || 'section'}`);
    heading.append(anchor);
  }
}

function contentsNav(headings: HTMLElement[]): HTMLElement {
  const nav = document.createElement('nav');
  nav.className = 'md-toc';
  nav.setAttribute('aria-label', 'Table of contents');
  const title = document.createElement('div');
  title.className = 'md-toc-title';
  title.textContent = 'Contents';
  const top = document.createElement('ol');
  nav.append(title, top);
  const stack: { level: number; list: HTMLOListElement; item: HTMLLIElement | null }[] = [{ level: 0, list: top, item: null }];
  for (const heading of headings) {
    const level = Number(heading.localName[1]);
    while (stack.length > 1 && stack.at(-1)!.level >= level) stack.pop();
    const parent = stack.at(-1)!;
    let list = parent.list;
    if (parent.item) {
      list = parent.item.querySelector(':scope > ol') ?? parent.item.appendChild(document.createElement('ol'));
    }
    const item = document.createElement('li');
    item.dataset.level = String(level);
    const link = document.createElement('a');
    link.href = `#${heading.id}`;
    link.textContent = heading.textContent?.trim() || heading.id;
    item.append(link);
    list.append(item);
    stack.push({ level, list, item });
  }
  return nav;
}

function renderMathematics(root: DocumentFragment): void {
  for (const element of Array.from(root.querySelectorAll<HTMLElement>('[data-md-math]'))) {
    const html = katex.renderToString(element.getAttribute('data-md-math') ?? '', {
      displayMode: element.getAttribute('data-display') === 'true',
      throwOnError: false,
      strict: 'ignore',
      trust: false,
      maxSize: 20,
      maxExpand: 1000,
      output: 'htmlAndMathml',
    });
    const template = document.createElement('template');
    template.innerHTML = html;
    element.replaceChildren(template.content);
    element.removeAttribute('data-md-math');
    element.removeAttribute('data-display');
  }
}

export function renderMarkdownFragment(source: string, options: RenderOptions = {}): DocumentFragment {
  const split = splitFrontMatter(source);
  const { body, definitions } = extractFootnoteDefinitions(split.body);
  const footnotes = footnoteEnvironment(definitions);
  const env: Record<string, unknown> = { footnotes };
  const main = rendererParser().render(separateCalloutMarkers(body), env);
  const html = (split.frontMatter ? frontMatterBox(split.frontMatter) : '') + main + footnoteSection(footnotes, env);
  const root = sanitiseRendered(html);
  markTaskLists(root);
  wrapTables(root);
  headingsAndContents(root, options.headingIds === true);
  renderMathematics(root);
  resolveReferences(root, options);
  for (const link of Array.from(root.querySelectorAll('a[href]'))) if (/^\s*data:/i.test(link.getAttribute('href')!)) link.removeAttribute('href');
  turnLinksIntoCards(root);
  removeUnsafeDataSources(root);
  return root;
}

const MEDIA_DATA_URI = /^data:(?:audio\/(?:mpeg|mp4|ogg|wav|webm)|video\/(?:mp4|ogg|webm));base64,/i;

function removeUnsafeDataSources(root: DocumentFragment): void {
  for (const element of Array.from(root.querySelectorAll('[src], [poster], [srcset]'))) {
    for (const name of ['src', 'poster', 'srcset']) {
      const value = element.getAttribute(name)?.trim();
      if (value && /^data:/i.test(value) && !IMAGE_DATA_URI.test(value) && !MEDIA_DATA_URI.test(value)) element.removeAttribute(name);
    }
  }
}

export function renderMarkdown(source: string, options: RenderOptions = {}): string {
  const template = document.createElement('template');
  template.content.append(renderMarkdownFragment(source, options));
  return template.innerHTML;
}

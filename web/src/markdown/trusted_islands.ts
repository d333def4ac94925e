// Rendered HTML is sanitised with DOMPurify, which strips every style. The system's own
// islands and controlled tags are recognised before sanitising, marked, and get their
// styles back afterwards from the palette and the models, never from the document's text.
import DOMPurify from 'dompurify';
import { paletteColour } from './appearance_palette.ts';
import { isAlignedOpen } from './aligned_paragraphs.ts';
import { parseAdvancedTable } from './advanced_table.ts';
import { parseControlledTag } from './controlled_tags.ts';
import { openingTagText } from './html_fragment.ts';
import { parseLayout } from './layout_columns.ts';
import { readPositiveInteger, WIDTH_TOTAL } from './width_rules.ts';

const MARKERS = ['data-tiru-view-verified', 'data-tiru-view-inline', 'data-tiru-view-block'];

function markIslands(root: DocumentFragment): void {
  for (const element of Array.from(root.querySelectorAll(MARKERS.map((name) => `[${name}]`).join(',')))) {
    for (const name of MARKERS) element.removeAttribute(name);
  }
  for (const layout of Array.from(root.querySelectorAll('div[data-tiru-layout]'))) {
    if (parseLayout(layout.outerHTML).ok) layout.setAttribute('data-tiru-view-verified', 'layout');
  }
  for (const table of Array.from(root.querySelectorAll('table[data-tiru-table]'))) {
    if (parseAdvancedTable(table.outerHTML).ok) table.setAttribute('data-tiru-view-verified', 'table');
  }
  for (const element of Array.from(root.querySelectorAll('u, span'))) {
    const tag = parseControlledTag(openingTagText(element));
    if (tag) element.setAttribute('data-tiru-view-inline', tag.token ? `${tag.kind}:${tag.token}` : tag.kind);
  }
  for (const wrapper of Array.from(root.querySelectorAll('div[data-tiru-align]'))) {
    const align = isAlignedOpen(openingTagText(wrapper));
    if (align) wrapper.setAttribute('data-tiru-view-block', align);
  }
}

const SANITISE_CONFIG = {
  ADD_ATTR: ['class', 'target', 'rel', ...MARKERS],
  FORBID_TAGS: ['script', 'iframe', 'object', 'embed', 'form', 'input', 'button', 'style', 'link', 'meta', 'base'],
  FORBID_ATTR: ['style', 'srcdoc', 'formaction'],
  ALLOWED_URI_REGEXP: /^(?:(?:https?|mailto|tel|data|file|asset):|[^a-z]|[a-z+.-]+(?:[^a-z+.\-:]|$))/i,
};

const validWidth = (text: string | null): number | null => {
  const width = readPositiveInteger(text);
  return width <= WIDTH_TOTAL ? width : null;
};

function restoreStyles(root: DocumentFragment): void {
  for (const element of Array.from(root.querySelectorAll<HTMLElement>('[data-tiru-view-inline]'))) {
    const [kind, token] = element.getAttribute('data-tiru-view-inline')!.split(':');
    const colour = token ? paletteColour(token) : undefined;
    if (kind === 'text-color' && colour) element.style.color = colour.text;
    if (kind === 'background-color' && colour) element.style.backgroundColor = colour.background;
  }
  for (const table of Array.from(root.querySelectorAll<HTMLElement>('table[data-tiru-view-verified="table"]'))) {
    table.classList.add('md-tiru-advanced-table');
    for (const col of Array.from(table.querySelectorAll<HTMLElement>('col'))) {
      const width = validWidth(col.getAttribute('data-tiru-width'));
      if (width !== null) col.style.width = `${width / 100}%`;
    }
    for (const cell of Array.from(table.querySelectorAll<HTMLElement>('[data-tiru-cell-bg]'))) {
      const colour = paletteColour(cell.getAttribute('data-tiru-cell-bg')!);
      if (colour) cell.style.backgroundColor = colour.background;
    }
  }
  for (const layout of Array.from(root.querySelectorAll<HTMLElement>('div[data-tiru-view-verified="layout"]'))) {
    const widths = (layout.getAttribute('data-tiru-widths') ?? '').split(',').map(validWidth);
    const valid = (widths.length === 2 || widths.length === 3) && widths.every((width) => width !== null);
    if (!valid || widths.reduce((sum: number, width) => sum + width!, 0) !== WIDTH_TOTAL) continue;
    layout.classList.add('md-tiru-layout');
    layout.style.display = 'grid';
    layout.style.gridTemplateColumns = widths.map((width) => `${width! / 100}%`).join(' ');
  }
  for (const wrapper of Array.from(root.querySelectorAll<HTMLElement>('[data-tiru-view-block]'))) {
    wrapper.classList.add('md-tiru-aligned-paragraph');
    wrapper.style.textAlign = wrapper.getAttribute('data-tiru-view-block')!;
  }
  for (const element of Array.from(root.querySelectorAll(MARKERS.map((name) => `[${name}]`).join(',')))) {
    for (const name of MARKERS) element.removeAttribute(name);
  }
}

// Sanitised rendered HTML as an inert fragment, the system's own islands styled again.
// The untrusted HTML stays inside a template until DOMPurify has cleaned it: moved into the
// live document, an image's error handler would already run.
export function sanitiseRendered(html: string): DocumentFragment {
  const template = document.createElement('template');
  template.innerHTML = html;
  markIslands(template.content);
  const clean = DOMPurify.sanitize(template.innerHTML, { ...SANITISE_CONFIG, RETURN_DOM_FRAGMENT: true }) ?? document.createDocumentFragment();
  restoreStyles(clean);
  return clean;
}

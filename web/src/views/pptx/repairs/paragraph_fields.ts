import { childrenInOrder, type ModelElement } from './model_xml';

// A paragraph's source items (runs, breaks and fields) lined up with what pptx-preview drew:
// it draws runs and breaks, one element each, after any bullet, and leaves fields out.

export const CACHED_FIELD = 'data-pptx-cached-field';

export interface SourceItem {
  name: 'a:r' | 'a:br' | 'a:fld';
  source: ModelElement;
  // The drawn element, for runs and breaks.
  element?: Element;
}

const DRAWN = new Set(['a:r', 'a:br']);

// The items in source order with their drawn elements, or null when the drawing does not line up.
export function lineUp(p: Element, paragraph: ModelElement, rowCount: number): SourceItem[] | null {
  const items = childrenInOrder(paragraph)
    .filter(({ name }) => DRAWN.has(name) || name === 'a:fld')
    .map(({ name, element }): SourceItem => ({ name: name as SourceItem['name'], source: element }));
  const drawnItems = items.filter(({ name }) => DRAWN.has(name));
  if (drawnItems.length !== rowCount) return null;
  if (rowCount === 0) return items;
  const elements = Array.from(p.children).filter((element) => !element.hasAttribute(CACHED_FIELD)).slice(-rowCount);
  if (elements.length !== rowCount) return null;
  for (const [i, item] of drawnItems.entries()) {
    const drawn = elements[i]!;
    const expected = item.name === 'a:br' ? drawn.tagName === 'BR' : drawn.tagName === 'SPAN' || (drawn.tagName === 'A' && drawn.hasAttribute('data-pptx-hyperlink'));
    if (!expected) return null;
    item.element = drawn;
  }
  return items;
}

export const fieldText = (field: ModelElement) => (typeof field['a:t'] === 'string' ? field['a:t'] : typeof field['a:t'] === 'number' ? String(field['a:t']) : '');

// Places a span for each field that carries text before the drawn item that follows it (at the
// end when none does); answers the new spans with their fields. A paragraph already holding
// them is left alone.
export function placeCachedFields(p: HTMLElement, items: SourceItem[], rowCount: number): Array<{ span: HTMLElement; field: ModelElement }> {
  if (p.querySelector(`:scope > [${CACHED_FIELD}]`)) return [];
  const fields = items.filter((item) => item.name === 'a:fld' && fieldText(item.source) !== '');
  if (fields.length === 0) return [];
  if (rowCount === 0) {
    const lone = Array.from(p.children);
    if (lone.length === 1 && lone[0]!.tagName === 'SPAN' && /^[\s\u00a0]$/.test(lone[0]!.textContent ?? '')) lone[0]!.remove();
  }
  const placed: Array<{ span: HTMLElement; field: ModelElement }> = [];
  for (const [i, item] of items.entries()) {
    if (!fields.includes(item)) continue;
    const span = p.ownerDocument.createElement('span');
    span.textContent = fieldText(item.source);
    span.setAttribute(CACHED_FIELD, String(item.source.attrs?.type ?? 'field'));
    const next = items.slice(i + 1).find((later) => later.element)?.element;
    const model = items.find((other) => other.element?.tagName === 'SPAN')?.element;
    if (model instanceof HTMLElement) span.setAttribute('style', model.getAttribute('style') ?? '');
    if (next) next.before(span);
    else p.append(span);
    placed.push({ span, field: item.source });
  }
  return placed;
}

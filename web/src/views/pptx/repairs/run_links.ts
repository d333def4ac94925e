import type { HyperlinkRelationship } from '../fonts/package_parts';
import { attr, child, type ModelElement } from './model_xml';

// A run's click link as an anchor the view opens through the system: only web and mail
// addresses, never scripts or files the deck names.

const OPENED = /^(?:https?:|mailto:)/i;
const FILE_ACTION = 'ppaction://hlinkfile';

export type LinkOutcome = 'linked' | 'unsupported' | 'none';

export function linkKey(sourcePart: string, relationshipId: string): string {
  return `${sourcePart.replace(/^\/+/, '')}#${relationshipId}`;
}

export function hyperlinkTargets(relationships: HyperlinkRelationship[]): Map<string, string> {
  return new Map(relationships.map(({ sourcePart, relationshipId, target }) => [linkKey(sourcePart, relationshipId), target]));
}

// The web or mail address a run's hlinkClick leads to, or null when it is something else.
export function runLinkTarget(rPr: ModelElement | null, part: string | undefined, targets: Map<string, string>): string | null {
  const click = child(rPr, 'a:hlinkClick');
  const id = attr(click, 'r:id');
  const action = attr(click, 'action');
  if (!id || !part || (action !== undefined && action !== '' && action !== FILE_ACTION)) return null;
  const target = targets.get(linkKey(part, id));
  return target && OPENED.test(target.trim()) ? target.trim() : null;
}

// Turns the drawn run into an anchor for its link; answers what happened.
export function linkRun(element: HTMLElement, rPr: ModelElement | null, part: string | undefined, targets: Map<string, string>): { outcome: LinkOutcome; element: HTMLElement } {
  if (!child(rPr, 'a:hlinkClick')) return { outcome: 'none', element };
  const target = runLinkTarget(rPr, part, targets);
  if (!target) return { outcome: 'unsupported', element };
  if (element.tagName === 'A' && element.getAttribute('data-pptx-hyperlink-target') === target) return { outcome: 'none', element };
  const anchor = element.ownerDocument.createElement('a');
  for (const { name, value } of Array.from(element.attributes)) anchor.setAttribute(name, value);
  anchor.append(...Array.from(element.childNodes));
  anchor.href = target;
  anchor.target = '_blank';
  anchor.rel = 'noopener noreferrer';
  anchor.setAttribute('data-pptx-hyperlink', attr(child(rPr, 'a:hlinkClick'), 'r:id')!);
  anchor.setAttribute('data-pptx-hyperlink-target', target);
  element.replaceWith(anchor);
  return { outcome: 'linked', element: anchor };
}

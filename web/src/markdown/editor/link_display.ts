// How a pasted link shows: as its address, as the page's title, or as a bookmark card. Every
// change first checks the range still holds exactly that plain link.
import type { EditorState, Transaction } from '@milkdown/kit/prose/state';
import { hostLabel, richLinkTitle } from './link_rules.ts';

export interface LinkRange {
  from: number;
  to: number;
  href: string;
}

export function holdsPlainLink(state: EditorState, range: LinkRange): boolean {
  if (range.from >= range.to || range.to > state.doc.content.size) return false;
  let holds = true;
  state.doc.nodesBetween(range.from, range.to, (node) => {
    if (!node.isText) return true;
    const link = node.marks.find((mark) => mark.type.name === 'link');
    if (!link || link.attrs.href !== range.href || link.attrs.title) holds = false;
    return false;
  });
  return holds;
}

// The link is the whole content of its paragraph.
export function isStandalone(state: EditorState, range: LinkRange): boolean {
  const $from = state.doc.resolve(range.from);
  return $from.parent.type.name === 'paragraph' && $from.start() === range.from && $from.end() === range.to;
}

// The range's text becomes `label`, still linked; null when the range changed.
export function relabelLink(state: EditorState, range: LinkRange, label: string): Transaction | null {
  if (!holdsPlainLink(state, range) || label.trim() === '') return null;
  const mark = state.schema.marks.link!.create({ href: range.href, title: null });
  return state.tr.replaceWith(range.from, range.to, state.schema.text(label, [mark]));
}

export function showAsBookmark(state: EditorState, range: LinkRange): Transaction | null {
  if (!holdsPlainLink(state, range) || !isStandalone(state, range)) return null;
  const mark = state.schema.marks.link!.create({ href: range.href, title: richLinkTitle('bookmark') });
  return state.tr.replaceWith(range.from, range.to, state.schema.text(hostLabel(range.href), [mark]));
}

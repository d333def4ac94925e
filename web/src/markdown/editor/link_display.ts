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

// The run of text around `pos` that carries one untitled link (same address throughout);
// titled links, rich-link blocks among them, have no such range.
export function plainLinkRangeAt(state: EditorState, pos: number): LinkRange | null {
  const $pos = state.doc.resolve(Math.min(Math.max(pos, 0), state.doc.content.size));
  const parent = $pos.parent;
  if (!parent.isTextblock) return null;
  const start = $pos.start();
  const linkOf = (index: number) => {
    const child = index >= 0 && index < parent.childCount ? parent.child(index) : null;
    return child?.isText ? child.marks.find((mark) => mark.type.name === 'link') ?? null : null;
  };
  let index = $pos.index();
  let link = linkOf(index);
  if (!link && $pos.textOffset === 0) link = linkOf((index -= 1));
  if (!link || link.attrs.title) return null;
  const same = (at: number) => linkOf(at)?.attrs.href === link.attrs.href && !linkOf(at)?.attrs.title;
  let first = index;
  while (same(first - 1)) first -= 1;
  let last = index;
  while (same(last + 1)) last += 1;
  let from = start;
  for (let at = 0; at < first; at++) from += parent.child(at).nodeSize;
  let to = from;
  for (let at = first; at <= last; at++) to += parent.child(at).nodeSize;
  return { from, to, href: link.attrs.href as string };
}

export function unlinkRange(state: EditorState, range: LinkRange): Transaction | null {
  if (!holdsPlainLink(state, range)) return null;
  return state.tr.removeMark(range.from, range.to, state.schema.marks.link!);
}

// The range linked to `href` instead; null when the range changed.
export function relinkRange(state: EditorState, range: LinkRange, href: string): Transaction | null {
  if (!holdsPlainLink(state, range)) return null;
  const link = state.schema.marks.link!;
  return state.tr.removeMark(range.from, range.to, link).addMark(range.from, range.to, link.create({ href, title: null }));
}

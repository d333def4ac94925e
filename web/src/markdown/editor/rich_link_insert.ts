// Where a bookmark, audio, video or file block goes: the caret's line is emptied when the
// dialog opens, and filled with the link when it is submitted.
import { TextSelection, type EditorState, type Transaction } from '@milkdown/kit/prose/state';
import { isProtectedBlock } from './block_operations.ts';

export type RichLinkPlace = { kind: 'replace'; pos: number } | { kind: 'insert'; pos: number };

export type PlaceCheck = { ok: true; tr: Transaction; place: RichLinkPlace } | { ok: false; reason: 'title' | 'not-text' };

export interface RichLink {
  href: string;
  label: string;
  title: string;
}

export function prepareRichLinkPlace(state: EditorState, newDocument: boolean): PlaceCheck {
  const { $from } = state.selection;
  const index = $from.index(0);
  const block = state.doc.maybeChild(index);
  if (!block || isProtectedBlock(state.doc, index, newDocument)) return { ok: false, reason: 'title' };
  if (!block.isTextblock || block.type.spec.code) return { ok: false, reason: 'not-text' };
  const pos = $from.before(1);
  const tr = state.tr.replaceWith(pos, pos + block.nodeSize, state.schema.nodes.paragraph!.create());
  return { ok: true, tr: tr.setSelection(TextSelection.create(tr.doc, pos + 1)), place: { kind: 'replace', pos } };
}

// The linked paragraph at the remembered place, then an empty paragraph (the next one when it
// is empty already) holding the caret; null when the place is gone.
export function fillRichLinkPlace(state: EditorState, place: RichLinkPlace, link: RichLink, newDocument: boolean): Transaction | null {
  const { doc, schema } = state;
  if (place.pos < 0 || place.pos > doc.content.size) return null;
  const $pos = doc.resolve(place.pos);
  if ($pos.depth !== 0) return null;
  const index = $pos.index(0);
  const current = doc.maybeChild(index);
  if (place.kind === 'replace' && (!current || current.type.name !== 'paragraph' || current.content.size > 0 || isProtectedBlock(doc, index, newDocument))) return null;
  if (place.kind === 'insert' && index === 0 && (newDocument || isProtectedBlock(doc, 0, newDocument))) return null;
  const linked = schema.nodes.paragraph!.create(null, schema.text(link.label, [schema.marks.link!.create({ href: link.href, title: link.title })]));
  const end = place.kind === 'replace' ? place.pos + current!.nodeSize : place.pos;
  const tr = state.tr.replaceWith(place.pos, end, linked);
  const after = place.pos + linked.nodeSize;
  const next = tr.doc.resolve(after).nodeAfter;
  if (!(next?.type.name === 'paragraph' && next.content.size === 0)) tr.insert(after, schema.nodes.paragraph!.create());
  return tr.setSelection(TextSelection.create(tr.doc, after + 1)).scrollIntoView();
}

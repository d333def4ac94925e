// Images coming into the editor as files or paths: stored in the document's asset folder
// (a data URI while the document has no path yet) and placed as image blocks.
import type { Node } from '@milkdown/kit/prose/model';
import { Selection, TextSelection, type EditorState, type Transaction } from '@milkdown/kit/prose/state';
import { isProtectedBlock } from './block_operations.ts';
import { isRelativeImageReference } from './image_sources.ts';

export interface ImageStore {
  fromFile(file: File): Promise<string>;
  fromPath(path: string): Promise<string>;
}

export const isInsertableImageSource = (source: string): boolean => /^data:image\//i.test(source) || isRelativeImageReference(source);

function imageBlocks(state: EditorState, sources: readonly string[]): Node[] {
  const type = state.schema.nodes['image-block']!;
  return sources.map((src) => type.create({ src, caption: '', ratio: 1 }));
}

// Puts the blocks over [from, to) at the top level; an empty paragraph follows when they end
// the document, and the caret goes after them.
function placeImages(state: EditorState, from: number, to: number, sources: readonly string[]): Transaction {
  const blocks = imageBlocks(state, sources);
  const endsDocument = to >= state.doc.content.size;
  const trailing = endsDocument ? [state.schema.nodes.paragraph!.create()] : [];
  const tr = state.tr.replaceWith(from, to, [...blocks, ...trailing]);
  const after = from + blocks.reduce((size, block) => size + block.nodeSize, 0);
  const selection = endsDocument ? TextSelection.create(tr.doc, after + 1) : Selection.near(tr.doc.resolve(after));
  return tr.setSelection(selection).scrollIntoView();
}

// The caret's empty top-level paragraph, when pasted images may replace it.
export function emptyParagraphAtCaret(state: EditorState, newDocument: boolean): number | null {
  const { $from, empty } = state.selection;
  if (!empty || $from.depth !== 1 || $from.parent.type.name !== 'paragraph' || $from.parent.content.size > 0) return null;
  return isProtectedBlock(state.doc, $from.index(0), newDocument) ? null : $from.before(1);
}

// Replaces the empty paragraph at `pos` by the images; null when it is no longer there or no longer empty.
export function replaceEmptyParagraph(state: EditorState, pos: number, sources: readonly string[]): Transaction | null {
  const node = pos <= state.doc.content.size ? state.doc.nodeAt(pos) : null;
  const $pos = state.doc.resolve(Math.min(pos, state.doc.content.size));
  if (!node || $pos.depth !== 0 || node.type.name !== 'paragraph' || node.content.size > 0) return null;
  return placeImages(state, pos, pos + node.nodeSize, sources);
}

export interface DropTarget {
  // Index of the top-level block under the point, or null when there is none.
  index: number | null;
  lowerHalf: boolean;
}

// Where dropped images go: over an empty block, else before or after the block under the point.
export function dropImages(state: EditorState, target: DropTarget, sources: readonly string[], newDocument: boolean): Transaction {
  const { doc } = state;
  if (target.index === null || target.index >= doc.childCount) return placeImages(state, doc.content.size, doc.content.size, sources);
  let pos = 0;
  for (let index = 0; index < target.index; index += 1) pos += doc.child(index).nodeSize;
  const block = doc.child(target.index);
  const end = pos + block.nodeSize;
  const emptyImage = block.type.name === 'image-block' && String(block.attrs.src ?? '') === '';
  const emptyText = block.isTextblock && block.content.size === 0 && !(newDocument && target.index === 0);
  if (emptyImage || emptyText) return placeImages(state, pos, end, sources);
  const afterTitle = newDocument && target.index === 0;
  const at = target.lowerHalf || afterTitle ? end : pos;
  return placeImages(state, at, at, sources);
}

// Operations on whole top-level blocks: which may be touched, the multi-block selection,
// copying as Markdown, deleting, duplicating and moving (folded sections travel whole).
import type { Node } from '@milkdown/kit/prose/model';
import { Selection, TextSelection, type EditorState, type Transaction } from '@milkdown/kit/prose/state';
import { pageTitle } from './page_title.ts';
import { foldedHeadings, headingLevel, sectionBlocks, sectionFoldKey, type FoldAction } from './section_fold.ts';

export type Direction = 'up' | 'down';

// Where the top-level block at `index` starts.
export function blockPosition(doc: Node, index: number): number {
  let pos = 0;
  for (let at = 0; at < index; at++) pos += doc.child(at).nodeSize;
  return pos;
}

export const firstMovableIndex = (newDocument: boolean): number => (newDocument ? 1 : 0);

// The page title, and a new document's first block, are never selected, moved or removed.
export function isProtectedBlock(doc: Node, index: number, newDocument: boolean): boolean {
  return (newDocument && index === 0) || pageTitle(doc)?.index === index;
}

export function canMove(index: number, count: number, newDocument: boolean, direction: Direction): boolean {
  return direction === 'up' ? index > firstMovableIndex(newDocument) : index < count - 1;
}

// The start index the blocks move to, or null when they cannot go further.
export function moveTargetIndex(indices: readonly number[], count: number, newDocument: boolean, direction: Direction): number | null {
  if (indices.length === 0) return null;
  const start = Math.min(...indices) + (direction === 'up' ? -1 : 1);
  return start < firstMovableIndex(newDocument) || start > count - indices.length ? null : start;
}

// A folded heading moved alone goes past a whole neighbouring section: up to before the nearest
// earlier heading of its level, stopping below a higher one; down past the next section only
// when a heading of its level starts it. Undefined when the blocks are not one folded section.
function sectionMoveStart(state: EditorState, indices: readonly number[], newDocument: boolean, direction: Direction): number | null | undefined {
  const { doc } = state;
  const first = Math.min(...indices);
  const pos = blockPosition(doc, first);
  const level = headingLevel(doc.child(first));
  if (level === null || !foldedHeadings(state).includes(pos) || indices.length !== sectionBlocks(doc, pos).length + 1) return undefined;
  if (direction === 'down') {
    const next = first + indices.length;
    if (next >= doc.childCount || headingLevel(doc.child(next)) !== level) return null;
    return first + sectionBlocks(doc, blockPosition(doc, next)).length + 1;
  }
  let at = first - 1;
  while (at >= firstMovableIndex(newDocument) && !isProtectedBlock(doc, at, newDocument)) {
    const other = headingLevel(doc.child(at));
    if (other === level) return at;
    if (other !== null && other < level) break;
    at -= 1;
  }
  return at + 1 < first ? at + 1 : null;
}

// The start index the blocks move to in one step, or null when they cannot move that way.
export function moveStart(state: EditorState, indices: readonly number[], newDocument: boolean, direction: Direction): number | null {
  if (indices.length === 0) return null;
  const section = sectionMoveStart(state, indices, newDocument, direction);
  return section !== undefined ? section : moveTargetIndex(indices, state.doc.childCount, newDocument, direction);
}

// The step that moves the blocks one place, or null when the page title or an end is in the way.
export function moveOneStep(state: EditorState, indices: readonly number[], newDocument: boolean, direction: Direction): Transaction | null {
  const start = moveStart(state, indices, newDocument, direction);
  if (start === null) return null;
  const passedOver = direction === 'up' ? start : Math.max(...indices) + 1;
  if (isProtectedBlock(state.doc, passedOver, newDocument)) return null;
  return moveBlocks(state, indices, start);
}

// A click on a block handle: the pointer moved at most 4 pixels within 650 ms.
export function isClick(down: { x: number; y: number; time: number }, up: { x: number; y: number; time: number }): boolean {
  return Math.hypot(up.x - down.x, up.y - down.y) <= 4 && up.time - down.time <= 650;
}

export interface BlockSelection {
  readonly indices: ReadonlySet<number>;
  readonly anchor: number | null;
}

export const NO_BLOCKS: BlockSelection = { indices: new Set(), anchor: null };

// Cmd/Ctrl-click toggles a block and makes it the anchor; Shift-click selects from the anchor
// to the block (adding to the selection with Cmd/Ctrl as well). Protected blocks never join.
export function clickSelection(selection: BlockSelection, index: number, keys: { toggle: boolean; range: boolean }, isProtected: (index: number) => boolean): BlockSelection {
  if (keys.range) {
    const anchor = selection.anchor ?? index;
    const indices = new Set(keys.toggle ? selection.indices : []);
    for (let at = Math.min(anchor, index); at <= Math.max(anchor, index); at++) if (!isProtected(at)) indices.add(at);
    return { indices, anchor };
  }
  if (!keys.toggle || isProtected(index)) return selection;
  const indices = new Set(selection.indices);
  if (indices.has(index)) indices.delete(index);
  else indices.add(index);
  return { indices, anchor: index };
}

interface BlockAt {
  pos: number;
  node: Node;
}

function blocksAt(doc: Node, indices: Iterable<number>): BlockAt[] {
  const wanted = new Set(indices);
  const blocks: BlockAt[] = [];
  doc.forEach((node, pos, index) => wanted.has(index) && blocks.push({ pos, node }));
  return blocks;
}

export const blockNodes = (doc: Node, indices: Iterable<number>): Node[] => blocksAt(doc, indices).map(({ node }) => node);

const indexAt = (doc: Node, pos: number) => doc.resolve(pos).index(0);

export function holdsFoldedHeading(state: EditorState, indices: Iterable<number>): boolean {
  const folded = new Set(foldedHeadings(state));
  return blocksAt(state.doc, indices).some(({ pos }) => folded.has(pos));
}

// The indices with every block hidden under a folded heading among them; `widened` says
// whether anything was added.
export function withFoldedSections(state: EditorState, indices: Iterable<number>): { indices: number[]; widened: boolean } {
  const folded = new Set(foldedHeadings(state));
  const all = new Set(indices);
  const before = all.size;
  for (const { pos } of blocksAt(state.doc, [...all])) {
    if (!folded.has(pos)) continue;
    for (const hidden of sectionBlocks(state.doc, pos)) all.add(indexAt(state.doc, hidden.pos));
  }
  return { indices: [...all].sort((a, b) => a - b), widened: all.size > before };
}

// The Markdown of the blocks: each written alone and joined by a blank line, or all written
// together when a folded section brought hidden blocks along.
export function blocksMarkdown(doc: Node, indices: readonly number[], together: boolean, write: (document: Node) => string): string {
  const blocks = blockNodes(doc, indices);
  const one = (nodes: Node[]) => {
    try {
      return write(doc.type.create(doc.attrs, nodes)).replace(/\s+$/, '');
    } catch {
      return nodes.map((node) => node.textContent).join('\n\n');
    }
  };
  return together ? one(blocks) : blocks.map((node) => one([node])).join('\n\n');
}

export function deleteBlocks(state: EditorState, indices: readonly number[]): Transaction | null {
  const blocks = blocksAt(state.doc, indices);
  if (blocks.length === 0) return null;
  const tr = state.tr;
  for (const { pos, node } of [...blocks].reverse()) tr.delete(pos, pos + node.nodeSize);
  if (tr.doc.childCount === 0) tr.insert(0, state.schema.nodes.paragraph!.create());
  const first = Math.min(blocks[0]!.pos, tr.doc.content.size);
  return tr.setSelection(Selection.near(tr.doc.resolve(first))).scrollIntoView();
}

export function duplicateBlocks(state: EditorState, indices: readonly number[]): Transaction | null {
  const blocks = blocksAt(state.doc, indices);
  if (blocks.length === 0) return null;
  const last = blocks[blocks.length - 1]!;
  const at = last.pos + last.node.nodeSize;
  const tr = state.tr.insert(at, blocks.map(({ node }) => node.copy(node.content)));
  return tr.setSelection(Selection.near(tr.doc.resolve(at + 1))).scrollIntoView();
}

// The blocks taken out and put back, in order, before the block that then stands at `start`.
// Folded headings among them stay folded.
export function moveBlocks(state: EditorState, indices: readonly number[], start: number): Transaction | null {
  const sorted = [...indices].sort((a, b) => a - b);
  if (sorted.length === 0) return null;
  if (sorted.every((index, at) => index === start + at)) return null;
  const blocks = blocksAt(state.doc, sorted);
  const folded = new Set(foldedHeadings(state));
  const refold = blocks.map(({ pos }) => folded.has(pos));
  const tr = state.tr;
  for (const { pos, node } of [...blocks].reverse()) tr.delete(pos, pos + node.nodeSize);
  let at = 0;
  for (let index = 0; index < Math.min(start, tr.doc.childCount); index++) at += tr.doc.child(index).nodeSize;
  tr.insert(at, blocks.map(({ node }) => node));
  const positions: number[] = [];
  let cursor = at;
  blocks.forEach(({ node }, index) => {
    if (refold[index]) positions.push(cursor);
    cursor += node.nodeSize;
  });
  const others = foldedHeadings(state)
    .filter((pos) => !blocks.some((block) => block.pos === pos))
    .map((pos) => tr.mapping.map(pos));
  tr.setSelection(TextSelection.near(tr.doc.resolve(at + 1)));
  const refolded: FoldAction = { type: 'replace', positions: [...others, ...positions].sort((a, b) => a - b) };
  return tr.setMeta(sectionFoldKey, refolded).scrollIntoView();
}

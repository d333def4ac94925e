// The block menu's copy, delete, duplicate and moves on targeted list items: a run of
// consecutive items of one list, acted on inside that list.
import { Fragment, type Node } from '@milkdown/kit/prose/model';
import { Selection, TextSelection, type EditorState, type Transaction } from '@milkdown/kit/prose/state';
import type { ListSnapshot } from './list_drop.ts';

interface ItemRun {
  list: Node;
  listPos: number;
  first: number;
  last: number;
  from: number;
  to: number;
}

// The targeted items as one run of siblings, or null when they are not.
export function itemRun(doc: Node, snapshot: ListSnapshot, ids: readonly string[]): ItemRun | null {
  const items = snapshot.entries.filter((entry) => ids.includes(entry.id));
  if (items.length === 0 || items.length !== new Set(ids).size) return null;
  const $first = doc.resolve(items[0]!.pos);
  const listPos = $first.depth > 0 ? $first.before() : -1;
  const list = $first.parent;
  const indices = items.map((entry) => doc.resolve(entry.pos));
  if (listPos < 0 || indices.some(($pos, at) => $pos.parent !== list || $pos.index() !== $first.index() + at)) return null;
  const lastItem = items[items.length - 1]!;
  return { list, listPos, first: $first.index(), last: $first.index() + items.length - 1, from: items[0]!.pos, to: lastItem.pos + lastItem.node.nodeSize };
}

const caretNear = (tr: Transaction, pos: number, bias: 1 | -1 = 1) => tr.setSelection(Selection.near(tr.doc.resolve(Math.max(0, Math.min(pos, tr.doc.content.size))), bias)).scrollIntoView();

// The items as a list of their own, for the clipboard: an ordered list keeps their numbers.
export function itemsAsList(run: ItemRun): Node {
  const items: Node[] = [];
  for (let index = run.first; index <= run.last; index += 1) items.push(run.list.child(index));
  const order = typeof run.list.attrs.order === 'number' ? run.list.attrs.order + run.first : undefined;
  return run.list.type.create(order === undefined ? run.list.attrs : { ...run.list.attrs, order }, items);
}

export function deleteItems(state: EditorState, run: ItemRun): Transaction {
  const tr = state.tr;
  if (run.first === 0 && run.last === run.list.childCount - 1) {
    tr.delete(run.listPos, run.listPos + run.list.nodeSize);
    if (tr.doc.childCount === 0) tr.insert(0, state.schema.nodes.paragraph!.create());
    return caretNear(tr, run.listPos);
  }
  tr.delete(run.from, run.to);
  // The caret goes to the next item, or back to the previous one when the run ended the list.
  return run.last === run.list.childCount - 1 ? caretNear(tr, run.from - 1, -1) : caretNear(tr, run.from + 2);
}

export function duplicateItems(state: EditorState, run: ItemRun): Transaction {
  const copies: Node[] = [];
  for (let index = run.first; index <= run.last; index += 1) copies.push(run.list.child(index).copy(run.list.child(index).content));
  const tr = state.tr.insert(run.to, copies);
  return tr.setSelection(TextSelection.near(tr.doc.resolve(run.to + 2))).scrollIntoView();
}

// Swaps the run with the neighbouring item of its list; null at the list's end.
export function moveItems(state: EditorState, run: ItemRun, direction: 'up' | 'down'): Transaction | null {
  const neighbour = direction === 'up' ? run.first - 1 : run.last + 1;
  if (neighbour < 0 || neighbour >= run.list.childCount) return null;
  const other = run.list.child(neighbour);
  const moved: Node[] = [];
  for (let index = run.first; index <= run.last; index += 1) moved.push(run.list.child(index));
  const from = direction === 'up' ? run.from - other.nodeSize : run.from;
  const to = direction === 'up' ? run.to : run.to + other.nodeSize;
  const content = direction === 'up' ? [...moved, other] : [other, ...moved];
  const tr = state.tr.replaceWith(from, to, Fragment.fromArray(content));
  return tr.setSelection(TextSelection.near(tr.doc.resolve((direction === 'up' ? from : from + other.nodeSize) + 2))).scrollIntoView();
}

// Whether the run can move that way inside its list.
export const canMoveItems = (run: ItemRun, direction: 'up' | 'down'): boolean => (direction === 'up' ? run.first > 0 : run.last < run.list.childCount - 1);

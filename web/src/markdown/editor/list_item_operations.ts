// The block menu's copy, delete, duplicate and moves on targeted list items, or on one line
// of a list item (a textblock after its first paragraph): a run of consecutive siblings,
// acted on inside their container.
import { Fragment, type Node } from '@milkdown/kit/prose/model';
import { Selection, type EditorState, type Transaction } from '@milkdown/kit/prose/state';
import type { ListSnapshot } from './list_drop.ts';

export interface ItemRun {
  // The list holding the items, or the list item holding the line.
  container: Node;
  containerPos: number;
  first: number;
  last: number;
  from: number;
  to: number;
}

const isListItem = (node: Node) => node.type.name === 'list_item';

// The targeted items as one run of siblings, or null when they are not.
export function itemRun(doc: Node, snapshot: ListSnapshot, ids: readonly string[]): ItemRun | null {
  const wanted = snapshot.entries.filter((entry) => ids.includes(entry.id));
  if (wanted.length === 0 || wanted.length !== new Set(ids).size) return null;
  // Items nested in another targeted item go along with it.
  const items = wanted.filter((entry) => !wanted.some((other) => other.pos < entry.pos && entry.pos < other.pos + other.node.nodeSize));
  const $first = doc.resolve(items[0]!.pos);
  const containerPos = $first.depth > 0 ? $first.before() : -1;
  const container = $first.parent;
  const indices = items.map((entry) => doc.resolve(entry.pos));
  if (containerPos < 0 || indices.some(($pos, at) => $pos.parent !== container || $pos.index() !== $first.index() + at)) return null;
  const lastItem = items[items.length - 1]!;
  return { container, containerPos, first: $first.index(), last: $first.index() + items.length - 1, from: items[0]!.pos, to: lastItem.pos + lastItem.node.nodeSize };
}

// The line starting at `pos` as a run, or null when no line of a list item starts there.
export function lineRun(doc: Node, pos: number): ItemRun | null {
  if (pos <= 0 || pos > doc.content.size) return null;
  const $pos = doc.resolve(pos);
  const line = $pos.nodeAfter;
  if (!line?.isTextblock || $pos.depth === 0 || !isListItem($pos.parent) || $pos.index() === 0) return null;
  return { container: $pos.parent, containerPos: $pos.before(), first: $pos.index(), last: $pos.index(), from: pos, to: pos + line.nodeSize };
}

export const runNodes = (run: ItemRun): Node[] => {
  const nodes: Node[] = [];
  for (let index = run.first; index <= run.last; index += 1) nodes.push(run.container.child(index));
  return nodes;
};

const caretNear = (tr: Transaction, pos: number, bias: 1 | -1 = 1) => tr.setSelection(Selection.near(tr.doc.resolve(Math.max(0, Math.min(pos, tr.doc.content.size))), bias)).scrollIntoView();

// The items as a list of their own, for the clipboard: an ordered list keeps their numbers.
export function itemsAsList(run: ItemRun): Node {
  const order = typeof run.container.attrs.order === 'number' ? run.container.attrs.order + run.first : undefined;
  return run.container.type.create(order === undefined ? run.container.attrs : { ...run.container.attrs, order }, runNodes(run));
}

export function deleteItems(state: EditorState, run: ItemRun): Transaction {
  const tr = state.tr;
  if (run.first === 0 && run.last === run.container.childCount - 1) {
    tr.delete(run.containerPos, run.containerPos + run.container.nodeSize);
    if (tr.doc.childCount === 0) tr.insert(0, state.schema.nodes.paragraph!.create());
    return caretNear(tr, run.containerPos);
  }
  tr.delete(run.from, run.to);
  // The caret goes to the next sibling, or back to the previous one when the run ended its container.
  return run.last === run.container.childCount - 1 ? caretNear(tr, run.from - 1, -1) : caretNear(tr, run.from + 1);
}

export function duplicateItems(state: EditorState, run: ItemRun): Transaction {
  const tr = state.tr.insert(run.to, runNodes(run).map((node) => node.copy(node.content)));
  return caretNear(tr, run.to + 1);
}

// The sibling the run would swap with: items swap with items, and a line only with another
// line, never with its item's first paragraph or a nested list.
function neighbourIndex(run: ItemRun, direction: 'up' | 'down'): number | null {
  const index = direction === 'up' ? run.first - 1 : run.last + 1;
  const neighbour = run.container.maybeChild(index);
  if (!neighbour) return null;
  if (isListItem(run.container) && (index === 0 || !neighbour.isTextblock)) return null;
  return index;
}

// Swaps the run with its neighbour; null when there is none to swap with.
export function moveItems(state: EditorState, run: ItemRun, direction: 'up' | 'down'): Transaction | null {
  const neighbour = neighbourIndex(run, direction);
  if (neighbour === null) return null;
  const other = run.container.child(neighbour);
  const moved = runNodes(run);
  const from = direction === 'up' ? run.from - other.nodeSize : run.from;
  const to = direction === 'up' ? run.to : run.to + other.nodeSize;
  const content = direction === 'up' ? [...moved, other] : [other, ...moved];
  const tr = state.tr.replaceWith(from, to, Fragment.fromArray(content));
  return caretNear(tr, (direction === 'up' ? from : from + other.nodeSize) + 1);
}

// Whether the run can move that way inside its container.
export const canMoveItems = (run: ItemRun, direction: 'up' | 'down'): boolean => neighbourIndex(run, direction) !== null;

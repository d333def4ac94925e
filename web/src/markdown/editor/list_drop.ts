// Dropping dragged list items: the list read as a flat snapshot, planned again, and rebuilt
// as list nodes in one transaction.
import type { Attrs, Node, NodeType } from '@milkdown/kit/prose/model';
import { TextSelection, type EditorState, type Transaction } from '@milkdown/kit/prose/state';
import { planListDrop, type ListDropInput, type ListType, type PlannedItem } from './list_drop_plan.ts';

export interface ListSnapshotEntry extends PlannedItem {
  pos: number;
  node: Node;
  listAttrs: Attrs;
}

export interface ListSnapshot {
  listPos: number;
  listNode: Node;
  entries: ListSnapshotEntry[];
}

export const LIST_DRAG_META = 'tiruListDrag';

const ITEM_ID = 'list-item:';
// An item's id names the position where it starts.
export const listItemId = (pos: number): string => `${ITEM_ID}${pos}`;
export const listItemPosition = (id: string): number => Number(id.slice(ITEM_ID.length));

const LIST_TYPES: Record<string, ListType> = { bullet_list: 'bullet', ordered_list: 'ordered' };
const isList = (node: Node) => node.type.name in LIST_TYPES;

// Entries of the list at `listPos`, depth first; null unless every item starts with a
// paragraph and keeps its nested lists after its other children.
export function listSnapshot(doc: Node, listPos: number): ListSnapshot | null {
  const listNode = doc.nodeAt(listPos);
  if (!listNode || !isList(listNode)) return null;
  const entries: ListSnapshotEntry[] = [];
  const walk = (list: Node, start: number, depth: number): boolean => {
    let ok = true;
    list.forEach((item, offset) => {
      if (!ok) return;
      const pos = start + offset;
      let seenList = false;
      item.forEach((child) => {
        if (isList(child)) seenList = true;
        else if (seenList) ok = false;
      });
      if (item.firstChild?.type.name !== 'paragraph' || !ok) return void (ok = false);
      const checked = typeof item.attrs.checked === 'boolean' ? item.attrs.checked : null;
      entries.push({ id: listItemId(pos), pos, node: item, depth, listType: LIST_TYPES[list.type.name]!, checked, listAttrs: list.attrs });
      item.forEach((child, childOffset) => {
        if (ok && isList(child)) ok = walk(child, pos + 1 + childOffset + 1, depth + 1);
      });
    });
    return ok;
  };
  return walk(listNode, listPos + 1, 0) ? { listPos, listNode, entries } : null;
}

// Attribute texts "true" and "false" as booleans, a numeric order text as a number.
function cleanAttrs(attrs: Attrs): Attrs {
  const clean: Record<string, unknown> = { ...attrs };
  for (const name of ['spread', 'checked']) {
    if (clean[name] === 'true') clean[name] = true;
    if (clean[name] === 'false') clean[name] = false;
  }
  if (typeof clean.order === 'string' && /^\d+$/.test(clean.order)) clean.order = Number(clean.order);
  return clean;
}

interface TreeItem {
  entry: ListSnapshotEntry;
  planned: PlannedItem;
  children: TreeItem[];
}

function plannedTree(planned: readonly PlannedItem[], byId: Map<string, ListSnapshotEntry>): TreeItem[] {
  const roots: TreeItem[] = [];
  const open: TreeItem[] = [];
  for (const item of planned) {
    const node: TreeItem = { entry: byId.get(item.id)!, planned: item, children: [] };
    open.length = item.depth;
    (item.depth === 0 ? roots : open[item.depth - 1]!.children).push(node);
    open.push(node);
  }
  return roots;
}

// Consecutive siblings of one list type become one list node.
function buildLists(items: readonly TreeItem[], types: Record<ListType, NodeType>): Node[] {
  const lists: Node[] = [];
  for (let start = 0; start < items.length; ) {
    const type = items[start]!.planned.listType;
    let end = start;
    while (end < items.length && items[end]!.planned.listType === type) end += 1;
    const group = items.slice(start, end);
    const first = group[0]!.entry;
    const attrs = first.listType === type ? cleanAttrs(first.listAttrs) : null;
    lists.push(types[type].createChecked(attrs, group.map((item) => buildItem(item, types))));
    start = end;
  }
  return lists;
}

function buildItem(item: TreeItem, types: Record<ListType, NodeType>): Node {
  const { node } = item.entry;
  const own: Node[] = [];
  node.forEach((child) => {
    if (!isList(child)) own.push(child);
  });
  const attrs = cleanAttrs(node.attrs);
  if ('listType' in attrs) (attrs as Record<string, unknown>).listType = item.planned.listType;
  return node.type.createChecked(attrs, [...own, ...buildLists(item.children, types)], node.marks);
}

export function applyListDrop(state: EditorState, input: Omit<ListDropInput, 'items'> & { listPos: number }): Transaction | null {
  const snapshot = listSnapshot(state.doc, input.listPos);
  if (!snapshot) return null;
  const plan = planListDrop({ ...input, items: snapshot.entries });
  if (!plan.ok) return null;
  const { bullet_list: bullet, ordered_list: ordered } = state.schema.nodes;
  if (!bullet || !ordered) return null;
  const byId = new Map(snapshot.entries.map((entry) => [entry.id, entry]));
  let lists: Node[];
  try {
    lists = buildLists(plannedTree(plan.plannedItems, byId), { bullet, ordered });
  } catch {
    return null;
  }
  const tr = state.tr.replaceWith(snapshot.listPos, snapshot.listPos + snapshot.listNode.nodeSize, lists);
  const firstMoved = plan.plannedItems.findIndex((item) => item.id === plan.sourceRootIds[0]);
  const caret = paragraphEnd(tr.doc, snapshot.listPos, firstMoved);
  if (caret !== null) tr.setSelection(TextSelection.create(tr.doc, caret));
  return tr.setMeta(LIST_DRAG_META, { depth: plan.depth, cue: plan.cue, roots: plan.sourceRootIds.length });
}

// The end of the first paragraph of the n-th list item (depth first) from `from` on.
function paragraphEnd(doc: Node, from: number, index: number): number | null {
  let seen = -1;
  let found: number | null = null;
  doc.nodesBetween(from, doc.content.size, (node, pos) => {
    if (found !== null) return false;
    if (node.type.name === 'list_item' && ++seen === index) found = pos + 1 + node.firstChild!.nodeSize - 1;
    return true;
  });
  return found;
}

// Moves list items (consecutive children of one list, by position) out of their list to a
// top-level position or into another list; a top-level drop joins a neighbouring list of the
// same type or starts a new one.
export function dropListItemsOutside(state: EditorState, itemPositions: readonly number[], target: number): Transaction | null {
  const sorted = [...itemPositions].sort((a, b) => a - b);
  if (sorted.length === 0 || target < 0 || target > state.doc.content.size) return null;
  const $first = state.doc.resolve(sorted[0]!);
  const list = $first.parent;
  if (!isList(list) || $first.depth === 0) return null;
  const items: Node[] = [];
  let next = sorted[0]!;
  for (const pos of sorted) {
    const item = state.doc.nodeAt(pos);
    if (pos !== next || !item || item.type.name !== 'list_item' || state.doc.resolve(pos).parent !== list) return null;
    items.push(item);
    next = pos + item.nodeSize;
  }
  const from = sorted[0]!;
  const listPos = $first.before();
  const whole = items.length === list.childCount;
  const $target = state.doc.resolve(target);
  const intoList = $target.depth > 0 && isList($target.parent);
  if ((target >= from && target <= next) || ($target.depth > 0 && !intoList) || (intoList && $target.parent === list)) return null;
  if (whole && (target === listPos || target === listPos + list.nodeSize)) return null;

  const tr = whole ? state.tr.delete(listPos, listPos + list.nodeSize) : state.tr.delete(from, next);
  const at = tr.mapping.map(target);
  const $at = tr.doc.resolve(at);
  let firstItem: number;
  if (intoList) {
    tr.insert(at, items);
    firstItem = at;
  } else if ($at.nodeBefore?.type === list.type) {
    tr.insert(at - 1, items);
    firstItem = at - 1;
  } else if ($at.nodeAfter?.type === list.type) {
    tr.insert(at + 1, items);
    firstItem = at + 1;
  } else {
    const attrs = list.type.name === 'ordered_list' ? { ...cleanAttrs(list.attrs), order: 1 } : cleanAttrs(list.attrs);
    try {
      tr.insert(at, list.type.createChecked(attrs, items));
    } catch {
      return null;
    }
    firstItem = at + 1;
  }
  return tr.setSelection(TextSelection.create(tr.doc, firstItem + items[0]!.firstChild!.nodeSize));
}

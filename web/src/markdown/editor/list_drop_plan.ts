// Where dragged list items land: the whole list planned again as ids and depths, with the
// moved items re-based on the depth the pointer asks for.
export type ListType = 'bullet' | 'ordered';

export interface PlannedItem {
  id: string;
  depth: number;
  listType: ListType;
  checked: boolean | null;
}

export interface ListDropInput {
  items: readonly PlannedItem[];
  sourceIds: readonly string[];
  targetId: string;
  dropAfter: boolean;
  pointerX: number;
  rootLeft: number;
  indentWidth: number;
}

export type ListDropRefusal = 'invalid-geometry' | 'invalid-items' | 'invalid-source' | 'invalid-target' | 'target-inside-source' | 'no-op';
export type ListDropCue = 'same-level' | 'nested' | 'lifted';

export type ListDropPlan =
  | { ok: false; reason: ListDropRefusal }
  | { ok: true; sourceRootIds: string[]; depth: number; cue: ListDropCue; plannedItems: PlannedItem[] };

export const LIST_INDENT_WIDTH = 28;

function validItems(items: readonly PlannedItem[]): boolean {
  if (items.length === 0 || items[0]!.depth !== 0) return false;
  const ids = new Set(items.map((item) => item.id));
  if (ids.size !== items.length || ids.has('')) return false;
  return items.every((item, index) =>
    Number.isInteger(item.depth) && item.depth >= 0 && (index === 0 || item.depth <= items[index - 1]!.depth + 1) &&
    (item.listType === 'bullet' || item.listType === 'ordered'));
}

// The index just past the item's subtree.
function subtreeEnd(items: readonly PlannedItem[], index: number): number {
  let end = index + 1;
  while (end < items.length && items[end]!.depth > items[index]!.depth) end += 1;
  return end;
}

const refuse = (reason: ListDropRefusal): ListDropPlan => ({ ok: false, reason });
const sameItem = (a: PlannedItem, b: PlannedItem) => a.id === b.id && a.depth === b.depth && a.listType === b.listType && a.checked === b.checked;

export function planListDrop(input: ListDropInput): ListDropPlan {
  const { items, sourceIds, targetId, dropAfter, pointerX, rootLeft, indentWidth } = input;
  if (!Number.isFinite(pointerX) || !Number.isFinite(rootLeft) || !(indentWidth > 0)) return refuse('invalid-geometry');
  if (!validItems(items)) return refuse('invalid-items');

  const indexOf = new Map(items.map((item, index) => [item.id, index]));
  const sources = [...new Set(sourceIds)].map((id) => indexOf.get(id));
  if (sources.length === 0 || sources.some((index) => index === undefined)) return refuse('invalid-source');
  const sorted = (sources as number[]).sort((a, b) => a - b);
  const roots: number[] = [];
  const moved = new Set<number>();
  for (const index of sorted) {
    if (moved.has(index)) continue;
    roots.push(index);
    for (let inside = index; inside < subtreeEnd(items, index); inside += 1) moved.add(inside);
  }
  const target = indexOf.get(targetId);
  if (target === undefined) return refuse('invalid-target');
  if (moved.has(target)) return refuse('target-inside-source');

  const desired = Math.max(0, Math.round((pointerX - rootLeft) / indentWidth));
  let anchor = target;
  if (desired < items[target]!.depth) {
    while (anchor > 0 && items[anchor]!.depth > desired) anchor -= 1;
  }
  const insertAt = dropAfter ? subtreeEnd(items, anchor) : anchor;

  const staying = items.filter((_, index) => !moved.has(index));
  const insertion = items.slice(0, insertAt).filter((_, index) => !moved.has(index)).length;
  let depth = Math.min(desired, insertion === 0 ? 0 : staying[insertion - 1]!.depth + 1);
  const hasParent = (level: number) => {
    for (let index = insertion - 1; index >= 0; index -= 1) if (staying[index]!.depth === level - 1) return true;
    return false;
  };
  while (depth > 0 && !hasParent(depth)) depth -= 1;

  const firstRootDepth = items[roots[0]!]!.depth;
  const movedItems = [...moved].sort((a, b) => a - b).map((index) => {
    const root = roots.filter((start) => start <= index).at(-1)!;
    return { ...items[index]!, depth: depth + items[index]!.depth - items[root]!.depth };
  });
  const planned = () => [...staying.slice(0, insertion), ...movedItems, ...staying.slice(insertion)];
  if (planned().every((item, index) => sameItem(item, items[index]!))) return refuse('no-op');
  if (depth === items[target]!.depth) movedItems[0] = { ...movedItems[0]!, listType: items[target]!.listType };
  const plannedItems = planned();

  const mixed = roots.some((root) => items[root]!.depth !== firstRootDepth);
  const cue: ListDropCue = mixed || depth === firstRootDepth ? 'same-level' : depth > firstRootDepth ? 'nested' : 'lifted';
  return { ok: true, sourceRootIds: roots.map((index) => items[index]!.id), depth, cue, plannedItems };
}

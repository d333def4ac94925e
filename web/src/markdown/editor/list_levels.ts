// Raising and lowering list items from the block menu: which targeted runs may move a level,
// and the editor kit's own lift and sink over them.
import { liftListItem, sinkListItem } from '@milkdown/kit/prose/schema-list';
import { TextSelection } from '@milkdown/kit/prose/state';
import type { EditorView } from '@milkdown/kit/prose/view';
import type { ListSnapshot } from './list_drop.ts';
import type { ListType } from './list_drop_plan.ts';

export type ListLevelRefusal = 'missing-item' | 'mixed-depth' | 'mixed-list' | 'non-contiguous' | 'root-level' | 'no-previous-sibling';

export interface ListLevelAvailability {
  lift: ListLevelRefusal | null;
  sink: ListLevelRefusal | null;
}

export interface LevelEntry {
  id: string;
  depth: number;
  listType: ListType;
}

// Each entry's siblings: the entries of the same depth under the same parent item, in order.
function siblingsOf(entries: readonly LevelEntry[], at: number): LevelEntry[] {
  const { depth } = entries[at]!;
  let start = at;
  while (start > 0 && entries[start - 1]!.depth >= depth) start -= 1;
  const siblings: LevelEntry[] = [];
  for (let index = start; index < entries.length && entries[index]!.depth >= depth; index += 1) {
    if (entries[index]!.depth === depth) siblings.push(entries[index]!);
  }
  return siblings;
}

export function listLevelAvailability(entries: readonly LevelEntry[], targetIds: readonly string[]): ListLevelAvailability {
  const refuse = (reason: ListLevelRefusal) => ({ lift: reason, sink: reason });
  const targets = targetIds.map((id) => entries.findIndex((entry) => entry.id === id));
  if (targets.length === 0 || targets.some((index) => index < 0)) return refuse('missing-item');
  const first = entries[targets[0]!]!;
  if (targets.some((index) => entries[index]!.depth !== first.depth)) return refuse('mixed-depth');
  if (targets.some((index) => entries[index]!.listType !== first.listType)) return refuse('mixed-list');
  const siblings = siblingsOf(entries, targets[0]!);
  const start = siblings.indexOf(first);
  const wanted = new Set(targetIds);
  const run = siblings.slice(start, start + wanted.size);
  if (run.length !== wanted.size || run.some((entry) => !wanted.has(entry.id))) return refuse('non-contiguous');
  return { lift: first.depth > 0 ? null : 'root-level', sink: start > 0 ? null : 'no-previous-sibling' };
}

// Lifts or sinks the targeted items over a text selection from the first to the last of
// them; answers whether it did.
export function changeListLevel(view: EditorView, snapshot: ListSnapshot, targetIds: readonly string[], action: 'lift' | 'sink'): boolean {
  if (listLevelAvailability(snapshot.entries, targetIds)[action] !== null) return false;
  const items = snapshot.entries.filter((entry) => targetIds.includes(entry.id));
  const first = items[0]!;
  const last = items[items.length - 1]!;
  const from = first.pos + 2;
  const to = last.pos + last.node.firstChild!.nodeSize;
  view.dispatch(view.state.tr.setSelection(TextSelection.create(view.state.doc, from, to)));
  const command = action === 'lift' ? liftListItem(first.node.type) : sinkListItem(first.node.type);
  return command(view.state, view.dispatch);
}

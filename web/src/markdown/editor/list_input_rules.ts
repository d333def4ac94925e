// Typing a space after "[ ]", "[x]" or "#"… at the start of a list item's paragraph.
import { Fragment, type Node, type ResolvedPos } from '@milkdown/kit/prose/model';
import { TextSelection, type EditorState, type Transaction } from '@milkdown/kit/prose/state';

const TASK_MARKER = /^\[( |x|X)\]$/;
const HEADING_MARKER = /^#{1,6}$/;

// The list item directly around the caret's paragraph, with its depth.
function listItemAround($from: ResolvedPos): { item: Node; depth: number } | null {
  const depth = $from.depth - 1;
  if (depth < 1 || $from.parent.type.name !== 'paragraph') return null;
  const item = $from.node(depth);
  return item.type.name === 'list_item' ? { item, depth } : null;
}

function taskItem(state: EditorState, $from: ResolvedPos, depth: number, item: Node, before: string): Transaction | null {
  const marker = TASK_MARKER.exec(before);
  if (!marker || $from.index(depth) !== 0 || (item.attrs.checked !== null && item.attrs.checked !== undefined)) return null;
  const tr = state.tr.delete($from.start(), $from.pos);
  return tr.setNodeMarkup($from.before(depth), undefined, { ...item.attrs, checked: marker[1] !== ' ' });
}

// An item of a top-level list holding only its paragraph becomes a heading between the
// items before it and the items after it.
function headingFromItem(state: EditorState, $from: ResolvedPos, item: Node, before: string): Transaction | null {
  if (!HEADING_MARKER.test(before) || $from.depth !== 3 || item.childCount !== 1) return null;
  const list = $from.node(1);
  const index = $from.index(1);
  const heading = state.schema.nodes.heading!.create({ level: before.length }, $from.parent.content.cut(before.length));
  const items = (from: number, to: number) => Array.from({ length: to - from }, (_, offset) => list.child(from + offset));
  const pieces: Node[] = [];
  if (index > 0) pieces.push(list.copy(Fragment.fromArray(items(0, index))));
  pieces.push(heading);
  if (index < list.childCount - 1) pieces.push(list.copy(Fragment.fromArray(items(index + 1, list.childCount))));
  const listStart = $from.before(1);
  const tr = state.tr.replaceWith(listStart, $from.after(1), pieces);
  const headingStart = listStart + (index > 0 ? pieces[0]!.nodeSize : 0);
  return tr.setSelection(TextSelection.create(tr.doc, headingStart + 1));
}

export function listItemSpaceRule(state: EditorState): Transaction | null {
  const { selection } = state;
  if (!selection.empty) return null;
  const { $from } = selection;
  const around = listItemAround($from);
  if (!around) return null;
  const before = $from.parent.textBetween(0, $from.parentOffset);
  return taskItem(state, $from, around.depth, around.item, before) ?? headingFromItem(state, $from, around.item, before);
}

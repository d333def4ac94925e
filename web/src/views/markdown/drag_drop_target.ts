// Where a block or list-item drag would land for a pointer position: the destination, the
// element under the pointer and the line that shows it.
import type { EditorView } from '@milkdown/kit/prose/view';
import type { UiLanguage } from '../../i18n/translate';
import { dropIndex, nearHost } from '../../markdown/editor/block_drop';
import { dropListItemsOutside, listSnapshot, type ListSnapshot } from '../../markdown/editor/list_drop';
import { LIST_INDENT_WIDTH, planListDrop, type ListDropCue } from '../../markdown/editor/list_drop_plan';
import { blockPosition } from '../../markdown/editor/block_operations';
import { pageTitle } from '../../markdown/editor/page_title';
import { blockIndexAt } from './block_selection';
import { listItemAt, nodeBox } from './list_targets';

export interface ListSource {
  listPos: number;
  snapshot: ListSnapshot;
  sourceIds: string[];
  rootLeft: number;
}

export interface DragSource {
  indices: number[];
  list: ListSource | null;
  newDocument: boolean;
}

export interface DropLine {
  left: number;
  top: number;
  width: number;
  label: string | null;
}

export type Drop =
  | { kind: 'blocks'; destination: number }
  | { kind: 'list'; listPos: number; sourceIds: string[]; targetId: string; dropAfter: boolean; pointerX: number; rootLeft: number }
  | { kind: 'outside'; itemPositions: number[]; target: number };

export interface DropAt {
  drop: Drop;
  line: DropLine;
  target: number;
}

const MIN_LINE_WIDTH = 36;
const LINE_INSET = 8;

const cueText = (language: UiLanguage, cue: ListDropCue) =>
  language === 'en'
    ? { nested: 'nested', 'same-level': 'same level', lifted: 'lifted' }[cue]
    : { nested: '成为子项', 'same-level': '同级', lifted: '提升层级' }[cue];

export const depthLabel = (language: UiLanguage, depth: number, cue: ListDropCue): string =>
  `${language === 'en' ? 'Level' : '层级'} ${depth + 1} · ${cueText(language, cue)}`;

// A line along one edge of `box`, kept inside the host and wide enough to see.
function edgeLine(box: DOMRect, after: boolean, host: DOMRect, left = box.left, label: string | null = null): DropLine {
  const start = Math.max(host.left + LINE_INSET, left);
  return { left: start, top: after ? box.bottom : box.top, width: Math.max(MIN_LINE_WIDTH, box.right - start), label };
}

function blockDrop(view: EditorView, source: DragSource, y: number, host: DOMRect): DropAt | null {
  const { doc } = view.state;
  const index = blockIndexAt(view, y);
  if (index === null) return null;
  const pos = blockPosition(doc, index);
  const box = nodeBox(view, pos);
  if (!box) return null;
  const after = y >= box.top + box.height / 2;
  const destination = dropIndex(source.indices, index, after, doc.childCount, source.newDocument);
  return { drop: { kind: 'blocks', destination }, line: edgeLine(box, after, host), target: pos };
}

function listDrop(view: EditorView, list: ListSource, x: number, y: number, host: DOMRect, language: UiLanguage): DropAt | null | undefined {
  const item = listItemAt(view, list.snapshot, y);
  if (!item) return undefined;
  const paragraph = nodeBox(view, item.pos + 1);
  const box = nodeBox(view, item.pos);
  if (!paragraph || !box) return null;
  const dropAfter = y >= paragraph.top + paragraph.height / 2;
  const input = { sourceIds: list.sourceIds, targetId: item.id, dropAfter, pointerX: x, rootLeft: list.rootLeft };
  const plan = planListDrop({ ...input, items: list.snapshot.entries, indentWidth: LIST_INDENT_WIDTH });
  if (!plan.ok) return null;
  const left = box.left + LIST_INDENT_WIDTH * (plan.depth - item.depth);
  return {
    drop: { kind: 'list', listPos: list.listPos, ...input },
    line: edgeLine(box, dropAfter, host, left, depthLabel(language, plan.depth, plan.cue)),
    target: item.pos,
  };
}

// List items carried out of their list: before or after the item or block under the pointer.
function outsideDrop(view: EditorView, list: ListSource, source: DragSource, y: number, host: DOMRect): DropAt | null {
  const { state } = view;
  const index = blockIndexAt(view, y);
  if (index === null) return null;
  const blockPos = blockPosition(state.doc, index);
  let targetPos = blockPos;
  const block = state.doc.child(index);
  if (blockPos !== list.listPos && (block.type.name === 'bullet_list' || block.type.name === 'ordered_list')) {
    const other = listSnapshot(state.doc, blockPos);
    const item = other && listItemAt(view, other, y);
    if (item) targetPos = item.pos;
  }
  const box = nodeBox(view, targetPos);
  if (!box) return null;
  let after = y >= box.top + box.height / 2;
  const protectedTop = pageTitle(state.doc)?.pos === blockPos || (source.newDocument && index === 0);
  if (targetPos === blockPos && protectedTop) after = true;
  const node = state.doc.nodeAt(targetPos)!;
  const target = after ? targetPos + node.nodeSize : targetPos;
  const byId = new Map(list.snapshot.entries.map((entry) => [entry.id, entry.pos]));
  const itemPositions = list.sourceIds.map((id) => byId.get(id)!).sort((a, b) => a - b);
  if (!dropListItemsOutside(state, itemPositions, target)) return null;
  return { drop: { kind: 'outside', itemPositions, target }, line: edgeLine(box, after, host), target: targetPos };
}

// Nothing when the pointer is more than the margin outside the host or the drop is refused.
export function dropAt(view: EditorView, source: DragSource, x: number, y: number, host: DOMRect, language: UiLanguage): DropAt | null {
  if (!nearHost(x, y, host)) return null;
  const height = Math.min(host.bottom - 2, Math.max(host.top + 2, y));
  if (!source.list) return blockDrop(view, source, height, host);
  const inList = listDrop(view, source.list, x, height, host, language);
  return inList === undefined ? outsideDrop(view, source.list, source, height, host) : inList;
}

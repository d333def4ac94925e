// What a press beside a list points at: when the height is over the list, the item with the
// smallest box holding it, or a line of an item (a textblock after the item's first paragraph).
import type { Node } from '@milkdown/kit/prose/model';
import type { EditorView } from '@milkdown/kit/prose/view';
import type { ListSnapshot } from '../../markdown/editor/list_drop';

const LINE_SLACK = 1;
const LIST_SLACK = 2;

export const nodeBox = (view: EditorView, pos: number): DOMRect | null => {
  const element = view.nodeDOM(pos);
  return element instanceof HTMLElement ? element.getBoundingClientRect() : null;
};

export interface Span {
  top: number;
  bottom: number;
}

// Of the candidates whose box holds the height (give or take `slack`), the one with the
// smallest box; of two alike, the one whose middle is nearer. A nested item's box lies inside
// its parent's, so the innermost wins; touching neighbours go to the nearer one.
export function smallestBoxAt<T>(candidates: readonly T[], boxOf: (candidate: T) => Span | null, y: number, slack = 0): T | null {
  let found: { candidate: T; height: number; distance: number } | null = null;
  for (const candidate of candidates) {
    const box = boxOf(candidate);
    if (!box || y < box.top - slack || y > box.bottom + slack) continue;
    const height = box.bottom - box.top;
    const distance = Math.abs((box.top + box.bottom) / 2 - y);
    if (!found || height < found.height || (height === found.height && distance < found.distance)) found = { candidate, height, distance };
  }
  return found ? found.candidate : null;
}

// The handle stands in the gutter left of the list, so only the height is weighed against the
// list's box: it must lie within two pixels of it, and a height in that margin counts as on
// the list's nearest edge. A height outside the list never picks an item whose box spills over.
export function itemOverList<T>(list: Span | null, items: readonly T[], boxOf: (item: T) => Span | null, y: number): T | null {
  if (!list || y < list.top - LIST_SLACK || y > list.bottom + LIST_SLACK) return null;
  return smallestBoxAt(items, boxOf, Math.min(Math.max(y, list.top), list.bottom));
}

export const listItemAt = (view: EditorView, snapshot: ListSnapshot, y: number): ListSnapshot['entries'][number] | null =>
  itemOverList(nodeBox(view, snapshot.listPos), snapshot.entries, (entry) => nodeBox(view, entry.pos), y);

export interface ListLine {
  listPos: number;
  // Where the line's textblock starts.
  pos: number;
}

const isListItem = (node: Node) => node.type.name === 'list_item';

// The smallest line of the list at `listPos` whose box holds the height, give or take a pixel.
export function listLineAt(view: EditorView, listPos: number, y: number): ListLine | null {
  const list = view.state.doc.nodeAt(listPos);
  if (!list) return null;
  const lines: number[] = [];
  list.descendants((node, offset, parent, index) => {
    if (!node.isTextblock) return true;
    if (parent && isListItem(parent) && index > 0) lines.push(listPos + 1 + offset);
    return false;
  });
  const pos = smallestBoxAt(lines, (line) => nodeBox(view, line), y, LINE_SLACK);
  return pos === null ? null : { listPos, pos };
}

// The item holding the caret in a list, and the line when the caret is in one.
export function listPlaceOfCaret(doc: Node, listPos: number, caret: number): { itemPos: number; line: ListLine | null } | null {
  const $caret = doc.resolve(caret);
  for (let depth = $caret.depth; depth > 1; depth -= 1) {
    if (!isListItem($caret.node(depth - 1))) continue;
    const inLine = $caret.index(depth - 1) > 0 && $caret.node(depth).isTextblock;
    return { itemPos: $caret.before(depth - 1), line: inLine ? { listPos, pos: $caret.before(depth) } : null };
  }
  return null;
}

// What a press beside a list points at: the item whose box holds the height, or a line of an
// item (a textblock after the item's first paragraph).
import type { Node } from '@milkdown/kit/prose/model';
import type { EditorView } from '@milkdown/kit/prose/view';
import type { ListSnapshot } from '../../markdown/editor/list_drop';

const LINE_SLACK = 1;

export const nodeBox = (view: EditorView, pos: number): DOMRect | null => {
  const element = view.nodeDOM(pos);
  return element instanceof HTMLElement ? element.getBoundingClientRect() : null;
};

// The deepest item of the list whose box holds the height.
export function listItemAt(view: EditorView, snapshot: ListSnapshot, y: number): ListSnapshot['entries'][number] | null {
  let found: ListSnapshot['entries'][number] | null = null;
  for (const entry of snapshot.entries) {
    const box = nodeBox(view, entry.pos);
    if (box && y >= box.top && y <= box.bottom) found = entry;
  }
  return found;
}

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
  let found: { pos: number; height: number } | null = null;
  list.descendants((node, offset, parent, index) => {
    if (!node.isTextblock) return true;
    if (parent && isListItem(parent) && index > 0) {
      const pos = listPos + 1 + offset;
      const box = nodeBox(view, pos);
      if (box && y >= box.top - LINE_SLACK && y <= box.bottom + LINE_SLACK && (!found || box.height < found.height)) found = { pos, height: box.height };
    }
    return false;
  });
  return found ? { listPos, pos: (found as { pos: number }).pos } : null;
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

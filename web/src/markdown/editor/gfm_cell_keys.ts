// Tab, Shift+Tab and Enter inside a GFM table cell: move between cells, adding a row when
// the caret leaves the last one.
import type { Node, ResolvedPos } from '@milkdown/kit/prose/model';
import { Plugin, TextSelection, type EditorState, type Transaction } from '@milkdown/kit/prose/state';

interface CellPlace {
  tablePos: number;
  table: Node;
  row: number;
  column: number;
}

function cellPlace($pos: ResolvedPos): CellPlace | null {
  for (let depth = $pos.depth; depth >= 3; depth -= 1) {
    const name = $pos.node(depth).type.name;
    if (name !== 'table_cell' && name !== 'table_header') continue;
    if ($pos.node(depth - 2).type.name !== 'table') return null;
    return { tablePos: $pos.before(depth - 2), table: $pos.node(depth - 2), row: $pos.index(depth - 2), column: $pos.index(depth - 1) };
  }
  return null;
}

// Position at the end of the first paragraph of the cell at (row, column).
function cellEnd(table: Node, tablePos: number, row: number, column: number): number {
  let pos = tablePos + 1;
  for (let index = 0; index < row; index += 1) pos += table.child(index).nodeSize;
  const line = table.child(row);
  pos += 1;
  for (let index = 0; index < column; index += 1) pos += line.child(index).nodeSize;
  const paragraph = line.child(column).firstChild;
  return pos + 2 + (paragraph?.content.size ?? 0);
}

// The table with one more row copying the last row's cell attributes.
function withNewRow(tr: Transaction, place: CellPlace): Node | null {
  const last = place.table.lastChild!;
  const cells = Array.from({ length: last.childCount }, (_, index) => last.child(index).type.createAndFill(last.child(index).attrs));
  if (cells.some((cell) => cell === null)) return null;
  tr.insert(place.tablePos + place.table.nodeSize - 1, last.type.create(last.attrs, cells as Node[]));
  return tr.doc.nodeAt(place.tablePos);
}

function moveTo(tr: Transaction, table: Node, tablePos: number, row: number, column: number): Transaction {
  return tr.setSelection(TextSelection.create(tr.doc, cellEnd(table, tablePos, row, column))).scrollIntoView();
}

export function tableCellKey(state: EditorState, key: 'Tab' | 'Shift-Tab' | 'Enter'): Transaction | null {
  const place = cellPlace(state.selection.$head);
  if (!place) return null;
  const { table, tablePos, row, column } = place;
  const columns = table.child(row).childCount;
  const tr = state.tr;
  if (key === 'Shift-Tab') {
    if (row === 0 && column === 0) return tr;
    return column > 0 ? moveTo(tr, table, tablePos, row, column - 1) : moveTo(tr, table, tablePos, row - 1, table.child(row - 1).childCount - 1);
  }
  const lastRow = row === table.childCount - 1;
  if (key === 'Tab') {
    if (column < columns - 1) return moveTo(tr, table, tablePos, row, column + 1);
    if (!lastRow) return moveTo(tr, table, tablePos, row + 1, 0);
    const grown = withNewRow(tr, place);
    return grown && moveTo(tr, grown, tablePos, row + 1, 0);
  }
  if (!state.selection.empty) tr.deleteSelection();
  const current = cellPlace(tr.doc.resolve(tr.mapping.map(state.selection.head)));
  if (!current) return null;
  const grown = lastRow ? withNewRow(tr, current) : current.table;
  if (!grown) return null;
  return moveTo(tr, grown, tablePos, row + 1, Math.min(column, grown.child(row + 1).childCount - 1));
}

const KEYS: Record<string, 'Tab' | 'Shift-Tab' | 'Enter'> = { Tab: 'Tab', 'Shift+Tab': 'Shift-Tab', Enter: 'Enter' };

// Runs ahead of the editor's own table keys, which leave the table on Enter.
export function gfmCellKeysPlugin(): Plugin {
  return new Plugin({
    props: {
      handleDOMEvents: {
        keydown(view, event) {
          if (event.isComposing || event.keyCode === 229 || event.metaKey || event.ctrlKey || event.altKey) return false;
          const key = KEYS[`${event.shiftKey ? 'Shift+' : ''}${event.key}`];
          const tr = key ? tableCellKey(view.state, key) : null;
          if (!tr) return false;
          event.preventDefault();
          view.dispatch(tr);
          return true;
        },
      },
    },
  });
}

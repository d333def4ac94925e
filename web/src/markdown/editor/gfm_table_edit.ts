// Row, column and alignment edits of an editable GFM table (a header row, one or more body
// rows, the same number of cells in each). Every edit rebuilds the table node in one step.
import type { Node } from '@milkdown/kit/prose/model';
import type { EditorState, Transaction } from '@milkdown/kit/prose/state';

export interface TableTarget {
  pos: number;
  nodeSize: number;
}

export type Alignment = 'left' | 'center' | 'right' | null;

export interface GfmTableContext {
  row: number;
  column: number;
  rowCount: number;
  columnCount: number;
  rowKind: 'header' | 'body';
  alignment: Alignment;
  canInsertRowBefore: boolean;
  canDeleteRow: boolean;
  canDeleteColumn: boolean;
}

export const GFM_TABLE_ACTIONS = ['row-before', 'row-after', 'delete-row', 'column-before', 'column-after', 'delete-column', 'align-left', 'align-center', 'align-right'] as const;
export type GfmTableAction = (typeof GFM_TABLE_ACTIONS)[number];

// The table's rows of cells, when the node at the target is an editable GFM table.
function editableRows(state: EditorState, target: TableTarget): Node[][] | null {
  const table = state.doc.nodeAt(target.pos);
  if (!table || table.type.name !== 'table' || table.nodeSize !== target.nodeSize || table.childCount < 2) return null;
  const rows: Node[][] = [];
  table.forEach((row) => rows.push(Array.from({ length: row.childCount }, (_, index) => row.child(index))));
  return rows.every((cells) => cells.length === rows[0]!.length && cells.length > 0) ? rows : null;
}

export function gfmTableContext(state: EditorState, target: TableTarget, row: number, column: number): GfmTableContext | null {
  const rows = editableRows(state, target);
  if (!rows || row < 0 || row >= rows.length || column < 0 || column >= rows[0]!.length) return null;
  return {
    row,
    column,
    rowCount: rows.length,
    columnCount: rows[0]!.length,
    rowKind: row === 0 ? 'header' : 'body',
    alignment: (rows[0]![column]!.attrs.alignment ?? null) as Alignment,
    canInsertRowBefore: row > 0,
    canDeleteRow: row > 0 && rows.length > 2,
    canDeleteColumn: rows[0]!.length > 1,
  };
}

const emptyCell = (like: Node, alignment: Alignment) => like.type.createAndFill({ ...like.attrs, alignment })!;

function editedRows(rows: Node[][], action: GfmTableAction, row: number, column: number): Node[][] | null {
  const headerAlignment = (index: number) => (rows[0]![index]!.attrs.alignment ?? null) as Alignment;
  switch (action) {
    case 'row-before':
    case 'row-after': {
      if (action === 'row-before' && row === 0) return null;
      const model = rows[Math.max(1, Math.min(row, rows.length - 1))]!;
      const fresh = model.map((cell, index) => emptyCell(cell, headerAlignment(index)));
      const at = action === 'row-before' ? row : row + 1;
      return [...rows.slice(0, at), fresh, ...rows.slice(at)];
    }
    case 'delete-row':
      return row === 0 || rows.length <= 2 ? null : rows.filter((_, index) => index !== row);
    case 'column-before':
    case 'column-after': {
      const at = action === 'column-before' ? column : column + 1;
      return rows.map((cells) => [...cells.slice(0, at), emptyCell(cells[0]!, headerAlignment(column)), ...cells.slice(at)]);
    }
    case 'delete-column':
      return rows[0]!.length <= 1 ? null : rows.map((cells) => cells.filter((_, index) => index !== column));
    default: {
      const alignment = action.slice('align-'.length) as Alignment;
      return rows.map((cells) => cells.map((cell, index) => (index === column ? cell.type.create({ ...cell.attrs, alignment }, cell.content, cell.marks) : cell)));
    }
  }
}

// One transaction replacing the table, or null when the edit would break the table.
export function gfmTableAction(state: EditorState, target: TableTarget, action: GfmTableAction, row: number, column: number): Transaction | null {
  if (!gfmTableContext(state, target, row, column)) return null;
  const table = state.doc.nodeAt(target.pos)!;
  const rows = editedRows(editableRows(state, target)!, action, row, column);
  if (!rows) return null;
  try {
    const rowTypes = [table.child(0).type, table.child(1).type];
    const built = table.type.createChecked(table.attrs, rows.map((cells, index) => rowTypes[index === 0 ? 0 : 1]!.createChecked(null, cells)), table.marks);
    return state.tr.replaceWith(target.pos, target.pos + target.nodeSize, built);
  } catch {
    return null;
  }
}

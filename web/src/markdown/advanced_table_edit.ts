// Edits of an advanced table model: cell selection, merge, split, backgrounds, cell blocks
// and column widths. Each returns a new model that passes the model check, or null.
import { isValidAdvancedTableModel, type AdvancedTableCell, type AdvancedTableModel, type AdvancedTableRow } from './advanced_table.ts';
import { isPaletteToken } from './appearance_palette.ts';
import type { RichBlock } from './rich_block.ts';

export type TableSection = 'head' | 'body';

export interface CellAddress {
  section: TableSection;
  row: number;
  column: number;
}

// A cell with the grid slot of its top-left corner.
export interface PlacedCell {
  row: number;
  column: number;
  cell: AdvancedTableCell;
}

interface SectionGrid {
  cells: PlacedCell[];
  // slots[row][column] is the index in `cells` of the cell covering that slot.
  slots: number[][];
}

export const EMPTY_CELL_BLOCK: RichBlock = { kind: 'paragraph', html: '<p></p>' };

// The grid of a section, or null when cells overlap, overflow or leave a slot empty.
function sectionGrid(rows: readonly AdvancedTableRow[], columns: number): SectionGrid | null {
  const slots = rows.map(() => new Array<number>(columns).fill(-1));
  const cells: PlacedCell[] = [];
  for (let row = 0; row < rows.length; row += 1) {
    let column = 0;
    for (const cell of rows[row]!.cells) {
      while (column < columns && slots[row]![column] !== -1) column += 1;
      if (column + cell.colspan > columns || row + cell.rowspan > rows.length) return null;
      for (let r = row; r < row + cell.rowspan; r += 1) {
        for (let c = column; c < column + cell.colspan; c += 1) {
          if (slots[r]![c] !== -1) return null;
          slots[r]![c] = cells.length;
        }
      }
      cells.push({ row, column, cell });
      column += cell.colspan;
    }
  }
  return slots.every((line) => line.every((index) => index !== -1)) ? { cells, slots } : null;
}

function gridOf(model: AdvancedTableModel, section: TableSection): SectionGrid | null {
  return isValidAdvancedTableModel(model) ? sectionGrid(model[section], model.widths.length) : null;
}

// The cells of a section where the grid places them, in reading order; null when unusable.
export function placedCells(model: AdvancedTableModel, section: TableSection): readonly PlacedCell[] | null {
  return gridOf(model, section)?.cells ?? null;
}

// Rows again from placed cells: each row holds the cells whose corner lies in it, by column.
function rowsFrom(cells: readonly PlacedCell[], rowCount: number): AdvancedTableRow[] {
  return Array.from({ length: rowCount }, (_, row) => ({
    cells: cells.filter((placed) => placed.row === row).sort((a, b) => a.column - b.column).map((placed) => placed.cell),
  }));
}

function withSection(model: AdvancedTableModel, section: TableSection, cells: readonly PlacedCell[]): AdvancedTableModel | null {
  const next = { ...model, [section]: rowsFrom(cells, model[section].length) };
  return isValidAdvancedTableModel(next) ? next : null;
}

// The rectangle between anchor and focus; only the focus when they lie in different sections.
export function selectionRectangle(anchor: CellAddress, focus: CellAddress): CellAddress[] {
  if (anchor.section !== focus.section) return [focus];
  const addresses: CellAddress[] = [];
  for (let row = Math.min(anchor.row, focus.row); row <= Math.max(anchor.row, focus.row); row += 1) {
    for (let column = Math.min(anchor.column, focus.column); column <= Math.max(anchor.column, focus.column); column += 1) {
      addresses.push({ section: focus.section, row, column });
    }
  }
  return addresses;
}

export type MergeRefusal = 'invalid-model' | 'empty-selection' | 'cross-section' | 'invalid-selection' | 'non-rectangular' | 'partial-span' | 'single-cell';

export interface Rectangle {
  section: TableSection;
  top: number;
  left: number;
  bottom: number;
  right: number;
}

export type MergeCheck = { ok: true; rectangle: Rectangle; cells: number[] } | { ok: false; reason: MergeRefusal };

const inGrid = (grid: SectionGrid, address: CellAddress) =>
  Number.isInteger(address.row) && Number.isInteger(address.column) && address.row >= 0 && address.column >= 0 &&
  address.row < grid.slots.length && address.column < grid.slots[0]!.length;

// The distinct cells covering the addresses, in the order their corners are read.
function touchedCells(grid: SectionGrid, addresses: readonly CellAddress[]): number[] {
  return [...new Set(addresses.map((address) => grid.slots[address.row]![address.column]!))].sort((a, b) => a - b);
}

export function canMergeTableCells(model: AdvancedTableModel, selection: readonly CellAddress[]): MergeCheck {
  if (!isValidAdvancedTableModel(model)) return { ok: false, reason: 'invalid-model' };
  if (selection.length === 0) return { ok: false, reason: 'empty-selection' };
  const section = selection[0]!.section;
  if (selection.some((address) => address.section !== section)) return { ok: false, reason: 'cross-section' };
  const grid = section === 'head' || section === 'body' ? gridOf(model, section) : null;
  if (!grid || !selection.every((address) => inGrid(grid, address))) return { ok: false, reason: 'invalid-selection' };
  const distinct = new Set(selection.map((address) => `${address.row}:${address.column}`));
  const rows = selection.map((address) => address.row);
  const columns = selection.map((address) => address.column);
  const rectangle = { section, top: Math.min(...rows), left: Math.min(...columns), bottom: Math.max(...rows), right: Math.max(...columns) };
  if (distinct.size !== (rectangle.bottom - rectangle.top + 1) * (rectangle.right - rectangle.left + 1)) return { ok: false, reason: 'non-rectangular' };
  const cells = touchedCells(grid, selection);
  const inside = ({ row, column, cell }: PlacedCell) =>
    row >= rectangle.top && column >= rectangle.left && row + cell.rowspan - 1 <= rectangle.bottom && column + cell.colspan - 1 <= rectangle.right;
  if (!cells.every((index) => inside(grid.cells[index]!))) return { ok: false, reason: 'partial-span' };
  if (cells.length < 2) return { ok: false, reason: 'single-cell' };
  return { ok: true, rectangle, cells };
}

export function mergeTableCells(model: AdvancedTableModel, selection: readonly CellAddress[]): AdvancedTableModel | null {
  const check = canMergeTableCells(model, selection);
  if (!check.ok) return null;
  const { rectangle, cells } = check;
  const grid = gridOf(model, rectangle.section)!;
  const touched = cells.map((index) => grid.cells[index]!.cell);
  const backgrounds = new Set(touched.map((cell) => cell.background));
  const background = backgrounds.size === 1 ? touched[0]!.background : undefined;
  const merged: AdvancedTableCell = {
    colspan: rectangle.right - rectangle.left + 1,
    rowspan: rectangle.bottom - rectangle.top + 1,
    ...(background ? { background } : {}),
    blocks: touched.flatMap((cell) => cell.blocks),
  };
  const kept = grid.cells.filter((_, index) => !cells.includes(index));
  return withSection(model, rectangle.section, [...kept, { row: rectangle.top, column: rectangle.left, cell: merged }]);
}

function coveringCell(model: AdvancedTableModel, address: CellAddress): { grid: SectionGrid; index: number } | null {
  const grid = gridOf(model, address.section);
  return grid && inGrid(grid, address) ? { grid, index: grid.slots[address.row]![address.column]! } : null;
}

export function splitTableCell(model: AdvancedTableModel, address: CellAddress): AdvancedTableModel | null {
  const found = coveringCell(model, address);
  if (!found) return null;
  const { row, column, cell } = found.grid.cells[found.index]!;
  if (cell.colspan * cell.rowspan < 2) return null;
  const pieces: PlacedCell[] = [];
  for (let r = row; r < row + cell.rowspan; r += 1) {
    for (let c = column; c < column + cell.colspan; c += 1) {
      const blocks = r === row && c === column ? cell.blocks : [EMPTY_CELL_BLOCK];
      pieces.push({ row: r, column: c, cell: { colspan: 1, rowspan: 1, ...(cell.background ? { background: cell.background } : {}), blocks } });
    }
  }
  return withSection(model, address.section, [...found.grid.cells.filter((_, index) => index !== found.index), ...pieces]);
}

// Sets (or with null clears) the background of every cell covering a selected address.
export function setTableCellBackground(model: AdvancedTableModel, selection: readonly CellAddress[], token: string | null): AdvancedTableModel | null {
  if (selection.length === 0 || (token !== null && !isPaletteToken(token))) return null;
  const section = selection[0]!.section;
  const grid = gridOf(model, section);
  if (!grid || !selection.every((address) => address.section === section && inGrid(grid, address))) return null;
  const targets = new Set(touchedCells(grid, selection));
  if ([...targets].every((index) => (grid.cells[index]!.cell.background ?? null) === token)) return null;
  const cells = grid.cells.map((placed, index) => {
    if (!targets.has(index)) return placed;
    const { background: _old, ...rest } = placed.cell;
    return { ...placed, cell: token === null ? rest : { ...rest, background: token } };
  });
  return withSection(model, section, cells);
}

export type CellBlockChange =
  | { type: 'insert'; index: number; block: RichBlock }
  | { type: 'replace'; index: number; block: RichBlock }
  | { type: 'move'; from: number; to: number };

const isBlock = (block: unknown): block is RichBlock =>
  typeof block === 'object' && block !== null && typeof (block as RichBlock).kind === 'string' && typeof (block as RichBlock).html === 'string';

function changedBlocks(blocks: readonly RichBlock[], change: CellBlockChange): RichBlock[] | null {
  const next = [...blocks];
  const existing = (index: number) => Number.isInteger(index) && index >= 0 && index < blocks.length;
  if (change.type === 'insert') {
    if (!isBlock(change.block) || !Number.isInteger(change.index) || change.index < 0 || change.index > blocks.length) return null;
    next.splice(change.index, 0, change.block);
  } else if (change.type === 'replace') {
    if (!isBlock(change.block) || !existing(change.index)) return null;
    next[change.index] = change.block;
  } else {
    if (!existing(change.from) || !existing(change.to) || change.from === change.to) return null;
    next.splice(change.to, 0, ...next.splice(change.from, 1));
  }
  return next;
}

export function editTableCellBlocks(model: AdvancedTableModel, address: CellAddress, change: CellBlockChange): AdvancedTableModel | null {
  const found = coveringCell(model, address);
  if (!found) return null;
  const placed = found.grid.cells[found.index]!;
  const blocks = changedBlocks(placed.cell.blocks, change);
  if (!blocks) return null;
  const cells = found.grid.cells.map((entry, index) => (index === found.index ? { ...entry, cell: { ...entry.cell, blocks } } : entry));
  return withSection(model, address.section, cells);
}

// Moves the boundary after column `boundary` by `delta` units; the pair keeps its sum.
export function resizeAdvancedColumns(model: AdvancedTableModel, boundary: number, delta: number): AdvancedTableModel | null {
  if (!isValidAdvancedTableModel(model) || !Number.isInteger(boundary) || boundary < 0 || boundary + 1 >= model.widths.length || !Number.isFinite(delta)) return null;
  const left = model.widths[boundary]!;
  const pair = left + model.widths[boundary + 1]!;
  const moved = Math.min(pair - 1, Math.max(1, left + Math.trunc(delta)));
  if (moved === left) return null;
  const widths = [...model.widths];
  widths[boundary] = moved;
  widths[boundary + 1] = pair - moved;
  const next = { ...model, widths };
  return isValidAdvancedTableModel(next) ? next : null;
}

// What the toolbar needs about the clicked cell.
export function cellFacts(model: AdvancedTableModel, address: CellAddress): { canSplit: boolean; background: string | null; blocks: RichBlock[] } | null {
  const found = coveringCell(model, address);
  if (!found) return null;
  const { cell } = found.grid.cells[found.index]!;
  return { canSplit: cell.colspan * cell.rowspan > 1, background: cell.background ?? null, blocks: cell.blocks };
}

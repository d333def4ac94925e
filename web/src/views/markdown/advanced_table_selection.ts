// Cell selection in an advanced table: an anchor and a focus cell per table view, the
// rectangle between them marked on the cells. A click selects one cell, Shift+click or a
// pointer drag the rectangle from the anchor.
import { selectionRectangle, type CellAddress, type TableSection } from '../../markdown/advanced_table_edit';

export const CELL_SELECTED = 'tiru-table-cell-selected';
const CELL = '[data-tiru-table-section]';

interface Selection {
  anchor: CellAddress;
  focus: CellAddress;
}

const selections = new WeakMap<HTMLElement, Selection>();

export function cellAddress(cell: Element): CellAddress | null {
  const section = cell.getAttribute('data-tiru-table-section');
  const row = Number(cell.getAttribute('data-tiru-table-row'));
  const column = Number(cell.getAttribute('data-tiru-table-column'));
  if ((section !== 'head' && section !== 'body') || !Number.isInteger(row) || !Number.isInteger(column)) return null;
  return { section: section as TableSection, row, column };
}

export const tableCellOf = (element: Element): HTMLElement | null => element.closest<HTMLElement>(CELL);

// Marks the cells whose area meets the addresses; the others lose their marks.
function mark(table: HTMLElement, addresses: readonly CellAddress[]): void {
  const covers = (cell: HTMLElement, address: CellAddress) => {
    const at = cellAddress(cell)!;
    const colspan = Number(cell.getAttribute('data-tiru-table-colspan')) || 1;
    const rowspan = Number(cell.getAttribute('data-tiru-table-rowspan')) || 1;
    return at.section === address.section && address.row >= at.row && address.row < at.row + rowspan && address.column >= at.column && address.column < at.column + colspan;
  };
  for (const cell of Array.from(table.querySelectorAll<HTMLElement>(CELL))) {
    const selected = addresses.some((address) => covers(cell, address));
    cell.classList.toggle(CELL_SELECTED, selected);
    if (selected) cell.setAttribute('aria-selected', 'true');
    else cell.removeAttribute('aria-selected');
  }
}

function show(table: HTMLElement, selection: Selection): CellAddress[] {
  selections.set(table, selection);
  const addresses = selectionRectangle(selection.anchor, selection.focus);
  mark(table, addresses);
  return addresses;
}

// A click on a cell: that cell alone, or with `extend` the rectangle from the kept anchor
// when it lies in the same section.
export function selectCell(table: HTMLElement, address: CellAddress, extend: boolean): CellAddress[] {
  const previous = selections.get(table);
  const anchor = extend && previous && previous.anchor.section === address.section ? previous.anchor : address;
  return show(table, { anchor, focus: address });
}

// A drag moves the focus away from the anchor it started on.
export function moveCellDrag(table: HTMLElement, address: CellAddress): void {
  const current = selections.get(table);
  if (current && current.anchor.section === address.section) show(table, { anchor: current.anchor, focus: address });
}

// Whether the focus left the cell the selection started on.
export function dragMoved(table: HTMLElement): boolean {
  const current = selections.get(table);
  return Boolean(current && (current.anchor.row !== current.focus.row || current.anchor.column !== current.focus.column));
}

// The marks go; the anchor stays for a later Shift+click.
export function clearCellSelection(table: HTMLElement): void {
  mark(table, []);
}

// What the node toolbar shows for a table: the GFM table's cell with its marks and status
// overlay, or the advanced table's cell selection; the buttons of each.
import type { UiLanguage } from '../../i18n/translate';
import { advancedCellDescription, advancedTableActions, type AdvancedCellState } from './advanced_table_actions';
import { cellAddress, clearCellSelection, selectCell, tableCellOf } from './advanced_table_selection';
import { cellDescription, cellPlace, gfmTableActions, tableContextOf } from './gfm_table_actions';
import type { ToolbarContext } from './node_toolbar_parts';
import { markTableCell } from './table_cell_marks';
import { upgradeButton } from './table_transition';
import './table_toolbar.css';

export const ADVANCED_TABLE_VIEW = '[data-tiru-advanced-table-view]';

export interface TableSurface {
  title: string;
  // Where the toolbar acts, for its header and (GFM) its label.
  where: string;
  labelWhere: string;
  actions(): HTMLElement[];
  place(): void;
  dispose(): void;
}

const texts = (language: UiLanguage) =>
  language === 'en'
    ? { table: 'Table', advanced: 'Advanced table', cell: (row: number, column: number) => `Table cell ${row}, ${column} selected` }
    : { table: '表格', advanced: '高级表格', cell: (row: number, column: number) => `已选择表格第 ${row} 行第 ${column} 列` };

function advancedSurface(context: ToolbarContext, cell: HTMLElement | null, extend: boolean): TableSurface {
  const table = context.target.element;
  const clicked = cell ? cellAddress(cell) : null;
  const cells: AdvancedCellState | null = clicked ? { clicked, selection: selectCell(table, clicked, extend) } : null;
  const where = cells ? advancedCellDescription(context.language, cells) : '';
  return {
    title: texts(context.language).advanced,
    where,
    labelWhere: '',
    actions: () => (cells ? advancedTableActions(context, cells) : []),
    place: () => {},
    dispose: () => clearCellSelection(table),
  };
}

// The marks and the status overlay of a selected GFM cell.
function markGfmCell(context: ToolbarContext, cell: HTMLElement, label: string): { place(): void; dispose(): void } {
  const unmark = markTableCell(context.view, cell, label);
  const overlay = document.createElement('div');
  overlay.className = 'editor-table-cell-selection-overlay';
  overlay.setAttribute('aria-label', label);
  document.body.append(overlay);
  const place = () => {
    const box = cell.getBoundingClientRect();
    Object.assign(overlay.style, { left: `${box.left}px`, top: `${box.top}px`, width: `${box.width}px`, height: `${box.height}px` });
  };
  place();
  return {
    place,
    dispose: () => {
      unmark();
      overlay.remove();
    },
  };
}

function gfmSurface(context: ToolbarContext, cell: HTMLElement | null): TableSurface {
  const text = texts(context.language);
  const at = cell ? cellPlace(cell) : null;
  const table = at ? tableContextOf(context, at.row, at.column) : null;
  const where = table ? cellDescription(context.language, table) : '';
  const marks = cell && at && table ? markGfmCell(context, cell, text.cell(at.row + 1, at.column + 1)) : null;
  return {
    title: text.table,
    where,
    labelWhere: where,
    actions: () => [upgradeButton(context), ...gfmTableActions(context, at?.row ?? -1, at?.column ?? -1)],
    place: () => marks?.place(),
    dispose: () => marks?.dispose(),
  };
}

export function tableSurface(context: ToolbarContext, clicked: Element, extend: boolean): TableSurface {
  return context.target.element.matches(ADVANCED_TABLE_VIEW) ? advancedSurface(context, tableCellOf(clicked), extend) : gfmSurface(context, clicked.closest<HTMLElement>('td, th'));
}

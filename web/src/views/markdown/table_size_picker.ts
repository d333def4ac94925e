// The 9 by 9 grid that picks a new table's size, driven by pointer or keys.
import type { UiLanguage } from '../../i18n/translate';
import { clampTableSide, type TableSize } from '../../markdown/editor/block_insert';

export interface TableSizePicker {
  element: HTMLElement;
  size(): TableSize;
  // Answers whether the key was the picker's.
  handleKey(event: KeyboardEvent): boolean;
}

const statusText = (size: TableSize, language: UiLanguage) =>
  language === 'en' ? `${size.columns} columns × ${size.rows} rows` : `${size.columns} 列 × ${size.rows} 行`;

export function tableSizePicker(language: UiLanguage, onInsert: (size: TableSize) => void, onClose: () => void): TableSizePicker {
  const element = document.createElement('div');
  element.className = 'tiru-table-size-picker';
  const status = document.createElement('div');
  status.className = 'tiru-table-size-picker__status';
  status.setAttribute('role', 'status');
  const grid = document.createElement('div');
  grid.className = 'tiru-table-size-picker__grid';
  grid.setAttribute('role', 'grid');
  grid.tabIndex = 0;
  grid.setAttribute('aria-label', language === 'en' ? 'Choose table size' : '选择表格尺寸');
  element.append(status, grid);
  let size: TableSize = { rows: 3, columns: 3 };
  const cells: HTMLElement[] = [];
  const show = () => {
    for (const cell of cells) {
      const row = Number(cell.dataset.row);
      const column = Number(cell.dataset.column);
      cell.classList.toggle('is-preview', row <= size.rows && column <= size.columns);
      const current = row === size.rows && column === size.columns;
      cell.classList.toggle('is-current', current);
      cell.setAttribute('aria-selected', String(current));
    }
    status.textContent = statusText(size, language);
    grid.setAttribute('aria-activedescendant', `tiru-table-size-${size.rows}-${size.columns}`);
  };
  const set = (rows: number, columns: number) => {
    size = { rows: clampTableSide(rows), columns: clampTableSide(columns) };
    show();
  };
  for (let row = 1; row <= 9; row++) {
    for (let column = 1; column <= 9; column++) {
      const cell = document.createElement('div');
      cell.id = `tiru-table-size-${row}-${column}`;
      cell.className = 'tiru-table-size-picker__cell';
      cell.setAttribute('role', 'gridcell');
      cell.dataset.row = String(row);
      cell.dataset.column = String(column);
      cell.addEventListener('pointerenter', () => set(row, column));
      cell.addEventListener('mousedown', (event) => event.preventDefault());
      cell.addEventListener('click', () => {
        set(row, column);
        onInsert(size);
      });
      cells.push(cell);
      grid.append(cell);
    }
  }
  show();
  const moves: Record<string, () => void> = {
    ArrowUp: () => set(size.rows - 1, size.columns),
    ArrowDown: () => set(size.rows + 1, size.columns),
    ArrowLeft: () => set(size.rows, size.columns - 1),
    ArrowRight: () => set(size.rows, size.columns + 1),
    Home: () => set(1, 1),
    End: () => set(9, 9),
    Enter: () => onInsert(size),
    Escape: onClose,
    Tab: onClose,
  };
  return {
    element,
    size: () => size,
    handleKey(event) {
      const move = moves[event.key];
      if (!move) return false;
      move();
      return true;
    },
  };
}

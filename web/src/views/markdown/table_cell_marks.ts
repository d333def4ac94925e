// The selected GFM cell's marks. The editor redraws a cell whose attributes it sees change
// (and the table's own view then draws the whole table again), so the marks are set while it
// is not looking; they last until the cell is drawn again, which any change of the document
// does, and that closes the toolbar anyway.
import type { EditorView } from '@milkdown/kit/prose/view';
import { CELL_SELECTED } from './advanced_table_selection';

// The editor's own watcher of its DOM, which its published types leave out.
interface Watched {
  domObserver?: { stop(): void; start(): void };
}

function unwatched(view: EditorView, change: () => void): void {
  const observer = (view as unknown as Watched).domObserver;
  observer?.stop();
  try {
    change();
  } finally {
    observer?.start();
  }
}

export function markTableCell(view: EditorView, cell: HTMLElement, label: string): () => void {
  unwatched(view, () => {
    cell.classList.add(CELL_SELECTED);
    cell.setAttribute('aria-current', 'true');
    cell.setAttribute('aria-label', label);
  });
  return () =>
    unwatched(view, () => {
      cell.classList.remove(CELL_SELECTED);
      cell.removeAttribute('aria-current');
      cell.removeAttribute('aria-label');
    });
}

// The advanced table's node view: the table laid out at its column widths, a resize handle
// between each pair of columns (pointer and keyboard), and cell selection by pointer drag.
// The whole table is drawn again whenever the node changes.
import type { Node } from '@milkdown/kit/prose/model';
import { closeHistory, redo, undo } from '@milkdown/kit/prose/history';
import { Plugin } from '@milkdown/kit/prose/state';
import type { EditorView, NodeView } from '@milkdown/kit/prose/view';
import type { UiLanguage } from '../../i18n/translate';
import type { AdvancedTableModel } from '../../markdown/advanced_table';
import { placedCells, resizeAdvancedColumns, type TableSection } from '../../markdown/advanced_table_edit';
import { paletteColour } from '../../markdown/appearance_palette';
import { ADVANCED_TABLE } from '../../markdown/editor/advanced_table_node';
import { sanitiseRendered } from '../../markdown/trusted_islands';
import { layoutColumnPixels } from '../../markdown/width_apportion';
import { cellAddress, clearCellSelection, dragMoved, moveCellDrag, selectCell, tableCellOf } from './advanced_table_selection';
import { sendSyntheticClick } from './synthetic_click';
import './advanced_table_view.css';

const KEY_STEP_UNITS = 250;
const FALLBACK_WIDTH = 800;
// Collapsed 1 px borders put half a pixel outside the first and last column each: the columns
// leave that pixel free, so the right border is not cut off by the scrolling canvas.
const OUTER_BORDERS_PX = 1;

const handleLabel = (language: UiLanguage, column: number) => (language === 'en' ? `Resize column ${column}` : `调整第 ${column} 列宽度`);

function cellElement(tag: 'th' | 'td', section: TableSection, row: number, column: number, cell: AdvancedTableModel['head'][number]['cells'][number]): HTMLElement {
  const element = document.createElement(tag);
  if (cell.colspan !== 1) element.colSpan = cell.colspan;
  if (cell.rowspan !== 1) element.rowSpan = cell.rowspan;
  element.dataset.tiruTableSection = section;
  element.dataset.tiruTableRow = String(row);
  element.dataset.tiruTableColumn = String(column);
  element.dataset.tiruTableColspan = String(cell.colspan);
  element.dataset.tiruTableRowspan = String(cell.rowspan);
  const colour = cell.background ? paletteColour(cell.background) : undefined;
  if (colour) {
    element.dataset.tiruCellBg = colour.token;
    element.style.backgroundColor = colour.background;
  }
  element.append(sanitiseRendered(cell.blocks.map((block) => block.html).join('')));
  return element;
}

function sectionElement(model: AdvancedTableModel, section: TableSection): HTMLElement {
  const element = document.createElement(section === 'head' ? 'thead' : 'tbody');
  const rows = model[section].map(() => document.createElement('tr'));
  for (const placed of placedCells(model, section) ?? []) {
    rows[placed.row]!.append(cellElement(section === 'head' ? 'th' : 'td', section, placed.row, placed.column, placed.cell));
  }
  element.append(...rows);
  return element;
}

class AdvancedTableView implements NodeView {
  dom: HTMLElement;
  private canvas: HTMLElement;
  private node: Node;
  private widths: number[];
  private drag: { boundary: number; pointerId: number; startX: number; units: number; handle: HTMLElement } | null = null;
  private selecting = false;
  private observer: ResizeObserver | null = null;

  constructor(node: Node, private view: EditorView, private getPos: () => number | undefined, private language: UiLanguage) {
    this.node = node;
    this.widths = [...this.model.widths];
    this.dom = document.createElement('div');
    this.dom.className = 'tiru-advanced-table-view';
    this.dom.dataset.tiruAdvancedTableView = '1';
    this.canvas = document.createElement('div');
    this.canvas.className = 'tiru-advanced-table-canvas';
    this.dom.append(this.canvas);
    this.render();
    this.dom.addEventListener('pointerdown', this.onPointerDown);
    this.dom.addEventListener('keydown', this.onKeyDown);
    if (typeof ResizeObserver !== 'undefined') {
      this.observer = new ResizeObserver(() => !this.drag && this.layout());
      this.observer.observe(this.dom);
    }
  }

  private get model(): AdvancedTableModel {
    return this.node.attrs.model as AdvancedTableModel;
  }

  private render(): void {
    const focused = (document.activeElement as HTMLElement | null)?.dataset?.tiruTableResizeBoundary;
    const table = document.createElement('table');
    table.className = 'tiru-advanced-table';
    table.append(document.createElement('colgroup'), sectionElement(this.model, 'head'), sectionElement(this.model, 'body'));
    const handles = this.model.widths.slice(1).map((_, boundary) => {
      const handle = document.createElement('button');
      handle.type = 'button';
      handle.className = 'tiru-advanced-table-resize-handle';
      handle.setAttribute('role', 'separator');
      handle.setAttribute('aria-orientation', 'vertical');
      handle.setAttribute('aria-label', handleLabel(this.language, boundary + 1));
      handle.dataset.tiruTableResizeBoundary = String(boundary);
      return handle;
    });
    this.canvas.replaceChildren(table, ...handles);
    this.layout();
    if (focused !== undefined) this.canvas.querySelector<HTMLElement>(`[data-tiru-table-resize-boundary="${focused}"]`)?.focus({ preventScroll: true });
  }

  private viewWidth(): number {
    return (this.dom.clientWidth || this.dom.parentElement?.clientWidth || FALLBACK_WIDTH) - OUTER_BORDERS_PX;
  }

  // Column pixels from the current (maybe previewed) widths; handles sit on the boundaries.
  private layout(): void {
    const { pixels, tableWidth, overflowing } = layoutColumnPixels(this.widths, this.viewWidth());
    const table = this.canvas.querySelector('table')!;
    table.style.width = `${tableWidth}px`;
    table.querySelector('colgroup')!.replaceChildren(...pixels.map((width) => {
      const col = document.createElement('col');
      col.style.width = `${width}px`;
      return col;
    }));
    this.canvas.classList.toggle('is-overflowing', overflowing);
    this.canvas.dataset.overflowing = String(overflowing);
    let x = 0;
    this.canvas.querySelectorAll<HTMLElement>('.tiru-advanced-table-resize-handle').forEach((handle, boundary) => {
      x += pixels[boundary]!;
      handle.style.left = `${x}px`;
      handle.setAttribute('aria-valuemin', '1');
      handle.setAttribute('aria-valuenow', String(this.widths[boundary]));
      handle.setAttribute('aria-valuemax', String(this.widths[boundary]! + this.widths[boundary + 1]! - 1));
    });
  }

  private tableWidth(): number {
    return layoutColumnPixels(this.widths, this.viewWidth()).tableWidth;
  }

  // Stores the model's widths moved by `units` at a boundary, as its own undo step.
  private commit(boundary: number, units: number): void {
    const pos = this.view.editable ? this.getPos() : undefined;
    const next = pos === undefined ? null : resizeAdvancedColumns(this.model, boundary, units);
    if (pos === undefined || !next) {
      this.widths = [...this.model.widths];
      this.layout();
      return;
    }
    this.view.dispatch(closeHistory(this.view.state.tr.setNodeMarkup(pos, undefined, { model: next })));
  }

  private previewWidths(boundary: number, units: number): number[] {
    const widths = [...this.model.widths];
    const pair = widths[boundary]! + widths[boundary + 1]!;
    widths[boundary] = Math.min(pair - 1, Math.max(1, widths[boundary]! + Math.trunc(units)));
    widths[boundary + 1] = pair - widths[boundary]!;
    return widths;
  }

  private onPointerDown = (event: PointerEvent) => {
    const target = event.target as HTMLElement;
    const handle = target.closest<HTMLElement>('.tiru-advanced-table-resize-handle');
    if (handle && event.button === 0) {
      event.preventDefault();
      handle.focus({ preventScroll: true });
      handle.setPointerCapture?.(event.pointerId);
      this.drag = { boundary: Number(handle.dataset.tiruTableResizeBoundary), pointerId: event.pointerId, startX: event.clientX, units: 0, handle };
      window.addEventListener('pointermove', this.onDragMove, true);
      window.addEventListener('pointerup', this.onDragEnd, true);
      window.addEventListener('pointercancel', this.onDragCancel, true);
      return;
    }
    const cell = tableCellOf(target);
    const address = cell && cellAddress(cell);
    if (!address || event.button !== 0) return;
    selectCell(this.dom, address, event.shiftKey);
    this.selecting = true;
    this.dom.addEventListener('pointerover', this.onSelectOver);
    window.addEventListener('pointerup', this.onSelectEnd, true);
    window.addEventListener('pointercancel', this.onSelectCancel, true);
  };

  private onDragMove = (event: PointerEvent) => {
    if (!this.drag || event.pointerId !== this.drag.pointerId) return;
    this.drag.units = Math.round(((event.clientX - this.drag.startX) * 10000) / this.tableWidth());
    this.widths = this.previewWidths(this.drag.boundary, this.drag.units);
    this.layout();
  };

  private endDrag(): { boundary: number; units: number } | null {
    const drag = this.drag;
    this.drag = null;
    window.removeEventListener('pointermove', this.onDragMove, true);
    window.removeEventListener('pointerup', this.onDragEnd, true);
    window.removeEventListener('pointercancel', this.onDragCancel, true);
    return drag;
  }

  private onDragEnd = (event: PointerEvent) => {
    if (!this.drag || event.pointerId !== this.drag.pointerId) return;
    const drag = this.endDrag()!;
    this.commit(drag.boundary, drag.units);
  };

  private onDragCancel = () => {
    this.endDrag();
    this.widths = [...this.model.widths];
    this.layout();
  };

  private onSelectOver = (event: PointerEvent) => {
    const cell = tableCellOf(event.target as Element);
    const address = cell && cellAddress(cell);
    if (this.selecting && address) moveCellDrag(this.dom, address);
  };

  private stopSelecting(): void {
    this.selecting = false;
    this.dom.removeEventListener('pointerover', this.onSelectOver);
    window.removeEventListener('pointerup', this.onSelectEnd, true);
    window.removeEventListener('pointercancel', this.onSelectCancel, true);
  }

  // A drag that ended on another cell opens the toolbar on that rectangle; the browser's own
  // click that follows would select one cell again.
  private onSelectEnd = (event: PointerEvent) => {
    this.stopSelecting();
    const under = document.elementFromPoint(event.clientX, event.clientY);
    const cell = under && this.dom.contains(under) ? tableCellOf(under) : null;
    if (!cell || !dragMoved(this.dom)) return;
    sendSyntheticClick(cell, performance.now(), { shiftKey: true, clientX: event.clientX, clientY: event.clientY });
  };

  private onSelectCancel = () => {
    this.stopSelecting();
    clearCellSelection(this.dom);
  };

  private onKeyDown = (event: KeyboardEvent) => {
    const handle = (event.target as HTMLElement).closest<HTMLElement>('.tiru-advanced-table-resize-handle');
    if (!handle) return;
    const boundary = Number(handle.dataset.tiruTableResizeBoundary);
    const command = event.metaKey || event.ctrlKey;
    const key = event.key.toLowerCase();
    let handled = true;
    if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') this.commit(boundary, event.key === 'ArrowLeft' ? -KEY_STEP_UNITS : KEY_STEP_UNITS);
    else if (command && key === 'z' && !event.shiftKey) undo(this.view.state, this.view.dispatch);
    else if (command && ((key === 'z' && event.shiftKey) || (key === 'y' && event.ctrlKey))) redo(this.view.state, this.view.dispatch);
    else handled = false;
    if (!handled) return;
    event.preventDefault();
    event.stopPropagation();
  };

  update(node: Node): boolean {
    if (node.type !== this.node.type) return false;
    if (node === this.node) return true;
    this.node = node;
    if (!this.drag) this.widths = [...this.model.widths];
    this.render();
    return true;
  }

  // Cells and handles are the view's own: a press the editor handled would select the
  // table as a node and then make it draggable, so a cell drag would move the table.
  stopEvent(): boolean {
    return true;
  }

  // Selected as a node it only shows so: a draggable table would move on a cell drag.
  selectNode(): void {
    this.dom.classList.add('ProseMirror-selectednode');
  }

  deselectNode(): void {
    this.dom.classList.remove('ProseMirror-selectednode');
  }

  ignoreMutation(): boolean {
    return true;
  }

  destroy(): void {
    this.endDrag();
    this.stopSelecting();
    this.observer?.disconnect();
  }
}

export function advancedTableViewPlugin(language: UiLanguage): Plugin {
  return new Plugin({
    props: {
      nodeViews: { [ADVANCED_TABLE]: (node, view, getPos) => new AdvancedTableView(node, view, getPos, language) },
    },
  });
}

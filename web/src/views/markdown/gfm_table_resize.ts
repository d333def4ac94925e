// Dragging a boundary between a GFM table's columns: the table keeps the new widths by
// becoming an advanced table (one undo step restores it). One handle in the page serves
// every table.
import type { Node } from '@milkdown/kit/prose/model';
import { closeHistory } from '@milkdown/kit/prose/history';
import { Plugin, PluginKey } from '@milkdown/kit/prose/state';
import type { EditorView } from '@milkdown/kit/prose/view';
import type { UiLanguage } from '../../i18n/translate';
import { gfmTableModel, replaceWithAdvanced } from '../../markdown/editor/advanced_table_convert';
import { pixelsToUnits } from '../../markdown/width_apportion';
import type { ShowNotice } from './editor_notice';
import './gfm_table_resize.css';

export const GFM_TABLE_RESIZED = 'tiru-gfm-table-resized';
export type GfmResizeOutcome = { ok: true; lostAlignment: boolean } | { ok: false; reason: 'stale' | 'unsupported-content' };

const NEAR_PX = 5;
const MIN_COLUMN_PX = 48;
const MIN_MOVE_PX = 3;

interface Hover {
  table: HTMLTableElement;
  boundary: number;
  x: number;
  widths: number[];
}

const texts = (language: UiLanguage) =>
  language === 'en'
    ? {
        saved: 'Column widths saved · Undo restores',
        savedLost: 'Column widths saved · centered / right-aligned columns are now left-aligned · Undo restores',
        unsupported: "This table has content that can't keep column widths yet",
        stale: 'This table already changed',
        handle: 'Drag to resize columns',
      }
    : {
        saved: '列宽已保存 · 撤销可恢复',
        savedLost: '列宽已保存 · 原来居中 / 靠右的列改为靠左 · 撤销可恢复',
        unsupported: '这张表格里有暂时存不了列宽的内容，没有改动',
        stale: '这个表格已经发生变化',
        handle: '拖动调整列宽',
      };

// The boundary (right edge of a first-row cell but the last) within reach of the pointer.
function hoverAt(table: HTMLTableElement, x: number, y: number): Hover | null {
  const box = table.getBoundingClientRect();
  const cells = table.rows[0] ? Array.from(table.rows[0].cells) : [];
  if (y < box.top || y > box.bottom || cells.length < 2 || cells.some((cell) => cell.colSpan !== 1)) return null;
  const rects = cells.map((cell) => cell.getBoundingClientRect());
  const boundary = rects.slice(0, -1).findIndex((rect) => Math.abs(rect.right - x) <= NEAR_PX);
  return boundary < 0 ? null : { table, boundary, x: rects[boundary]!.right, widths: rects.map((rect) => rect.width) };
}

// The GFM table node whose element holds this table element.
function tableTarget(view: EditorView, table: HTMLTableElement): { pos: number; nodeSize: number } | null {
  let found: { pos: number; nodeSize: number } | null = null;
  view.state.doc.descendants((node: Node, pos) => {
    if (found) return false;
    if (node.type.name !== 'table') return true;
    const dom = view.nodeDOM(pos);
    if (dom instanceof HTMLElement && (dom === table || dom.contains(table))) found = { pos, nodeSize: node.nodeSize };
    return false;
  });
  return found;
}

// The two columns beside the boundary share their width, each keeping min(start, 48) px.
export function draggedWidths(widths: readonly number[], boundary: number, delta: number): number[] {
  const left = widths[boundary]!;
  const right = widths[boundary + 1]!;
  const moved = Math.max(-(left - Math.min(left, MIN_COLUMN_PX)), Math.min(right - Math.min(right, MIN_COLUMN_PX), delta));
  const next = [...widths];
  next[boundary] = left + moved;
  next[boundary + 1] = right - moved;
  return next;
}

export function resizeGfmTable(view: EditorView, table: HTMLTableElement, pixels: readonly number[]): GfmResizeOutcome {
  const target = table.isConnected ? tableTarget(view, table) : null;
  if (!target) return { ok: false, reason: 'stale' };
  const converted = gfmTableModel(view.state, target);
  const widths = pixelsToUnits(pixels);
  if (!converted.ok || !widths || widths.length !== converted.model.widths.length) return { ok: false, reason: converted.ok || converted.reason !== 'stale-target' ? 'unsupported-content' : 'stale' };
  const tr = replaceWithAdvanced(view.state, target, { ...converted.model, widths });
  if (!tr) return { ok: false, reason: 'unsupported-content' };
  view.dispatch(closeHistory(tr));
  return { ok: true, lostAlignment: converted.lostAlignment };
}

function handleElement(label: string): HTMLElement {
  const handle = document.createElement('div');
  handle.className = 'tiru-gfm-table-resize-handle';
  handle.setAttribute('role', 'separator');
  handle.setAttribute('aria-orientation', 'vertical');
  handle.setAttribute('aria-label', label);
  handle.hidden = true;
  return handle;
}

export function gfmTableResizePlugin(options: { language: UiLanguage; notice: ShowNotice }): Plugin {
  const text = texts(options.language);
  return new Plugin({
    key: new PluginKey('tiru-gfm-table-resize'),
    view(view) {
      const handle = handleElement(text.handle);
      document.body.append(handle);
      let hover: Hover | null = null;
      let drag: (Hover & { pointerId: number; startX: number; delta: number }) | null = null;

      const hide = () => {
        hover = null;
        handle.hidden = true;
      };
      const place = (x: number, table: HTMLTableElement) => {
        const box = table.getBoundingClientRect();
        const top = box.top + Math.min(14, Math.max(0, box.height - 12));
        Object.assign(handle.style, { left: `${x}px`, top: `${top}px`, height: `${box.bottom - top}px` });
        handle.hidden = false;
      };
      const report = (outcome: GfmResizeOutcome) => {
        view.dom.dispatchEvent(new CustomEvent(GFM_TABLE_RESIZED, { bubbles: true, detail: outcome }));
        if (outcome.ok) options.notice(outcome.lostAlignment ? text.savedLost : text.saved, outcome.lostAlignment ? 3600 : 2200);
        else options.notice(outcome.reason === 'stale' ? text.stale : text.unsupported, 2600);
      };

      const onMove = (event: PointerEvent) => {
        if (drag || event.buttons !== 0 || event.target === handle) return;
        const element = event.target as Element | null;
        const table = view.editable && element?.closest ? element.closest('table') : null;
        const gfm = table && view.dom.contains(table) && !table.closest('[data-tiru-advanced-table-view]') ? (table as HTMLTableElement) : null;
        hover = gfm ? hoverAt(gfm, event.clientX, event.clientY) : null;
        if (hover) place(hover.x, hover.table);
        else handle.hidden = true;
      };
      const onDown = (event: PointerEvent) => {
        if (!hover || event.button !== 0) return;
        event.preventDefault();
        handle.setPointerCapture?.(event.pointerId);
        drag = { ...hover, pointerId: event.pointerId, startX: event.clientX, delta: 0 };
      };
      const onDragMove = (event: PointerEvent) => {
        if (!drag || event.pointerId !== drag.pointerId) return;
        const widths = draggedWidths(drag.widths, drag.boundary, event.clientX - drag.startX);
        drag.delta = widths[drag.boundary]! - drag.widths[drag.boundary]!;
        place(drag.x + drag.delta, drag.table);
      };
      const onUp = (event: PointerEvent) => {
        if (!drag || event.pointerId !== drag.pointerId) return;
        const done = drag;
        drag = null;
        hide();
        if (Math.abs(event.clientX - done.startX) < MIN_MOVE_PX || !view.editable) return;
        report(resizeGfmTable(view, done.table, draggedWidths(done.widths, done.boundary, done.delta)));
      };
      const onCancel = () => {
        drag = null;
        hide();
      };
      const onScroll = () => !drag && hide();

      document.addEventListener('pointermove', onMove, true);
      handle.addEventListener('pointerdown', onDown);
      handle.addEventListener('pointermove', onDragMove);
      handle.addEventListener('pointerup', onUp);
      handle.addEventListener('pointercancel', onCancel);
      handle.addEventListener('lostpointercapture', onCancel);
      handle.addEventListener('pointerleave', () => !drag && hide());
      document.addEventListener('scroll', onScroll, true);
      return {
        destroy() {
          document.removeEventListener('pointermove', onMove, true);
          document.removeEventListener('scroll', onScroll, true);
          handle.remove();
        },
      };
    },
  });
}

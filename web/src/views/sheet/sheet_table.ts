// The HTML table of one window of a sheet: values from the workbook reader, with the fidelity
// model's columns, rows, styles and classes laid over them when there is one.
import type { CellObject, WorkSheet } from 'xlsx-js-style';
import { addressOf } from './fidelity/cell_address';
import type { ColumnModel, SheetModel } from './fidelity/fidelity_model';
import { richTextRuns } from './rich_text_runs';
import { hasHorizontalAlignment, readerCellCss, type ReaderCellStyle } from './sheet_cell_css';
import { mergesOf, sheetExtent } from './sheet_extent';

export const COLUMN_LIMIT = 100;
const PX_PER_CHARACTER = 7.45;
const UNKNOWN_WIDTH_PX = 64;
const UNKNOWN_HEIGHT_PX = 20;
export const CELL_IMAGE_MAX_PX = 180;

export interface SheetTableRequest {
  sheet: WorkSheet;
  rowLimit: number;
  model: SheetModel | null;
  windowStart: number;
  // Picture URLs of WPS cell images by name.
  cellImages?: ReadonlyMap<string, string>;
}

export interface SheetTable {
  table: HTMLTableElement;
  truncated: boolean;
}

type ReaderCell = CellObject & { s?: ReaderCellStyle; c?: Array<{ a?: string; t?: string }>; l?: { Target?: string; Tooltip?: string } };
type ReaderColumn = { wpx?: number; wch?: number; hidden?: boolean };
type ReaderRow = { hpt?: number; hpx?: number; hidden?: boolean; level?: number };

const MODEL_CLASS = /^[\w-]+$/;
const DISPIMG = /^(?:_xlfn\.)?DISPIMG\(\s*"([^"]*)"/i;
const OPENS_OUTSIDE = /^(https?:|mailto:|tel:)/i;

// The model's last column range holding the column: later ranges win.
function columnRange(col: number, model: SheetModel | null): ColumnModel | undefined {
  const ranges = model?.columns ?? [];
  for (let i = ranges.length - 1; i >= 0; i--) if (ranges[i]!.min <= col && col <= ranges[i]!.max) return ranges[i];
  return undefined;
}

function columnWidth(col: number, sheet: WorkSheet, model: SheetModel | null): number | null {
  const range = columnRange(col, model);
  if (range) return range.widthPx;
  const own = (sheet['!cols'] as ReaderColumn[] | undefined)?.[col];
  if (own?.wpx) return own.wpx;
  if (own?.wch) return Math.round(own.wch * PX_PER_CHARACTER);
  return model ? model.defaultColWidthPx : null;
}

function columnHidden(col: number, sheet: WorkSheet, model: SheetModel | null): boolean {
  const range = columnRange(col, model);
  return range ? range.hidden : !!(sheet['!cols'] as ReaderColumn[] | undefined)?.[col]?.hidden;
}

function rowHeight(row: number, sheet: WorkSheet, model: SheetModel | null): number | null {
  const modelled = model?.rows[row]?.heightPx;
  if (modelled !== undefined) return modelled;
  const own = (sheet['!rows'] as ReaderRow[] | undefined)?.[row];
  if (own?.hpt) return Math.max(1, Math.round((own.hpt * 96) / 72));
  if (own?.hpx) return own.hpx;
  return model ? model.defaultRowHeightPx : null;
}

function rowHidden(row: number, sheet: WorkSheet, model: SheetModel | null): boolean {
  const modelled = model?.rows[row];
  return modelled ? modelled.hidden : !!(sheet['!rows'] as ReaderRow[] | undefined)?.[row]?.hidden;
}

// Frozen rows and columns: the model's, else the sheet's first frozen or split view.
function frozen(sheet: WorkSheet, model: SheetModel | null): { rows: number; cols: number } {
  if (model) return { rows: model.freeze.topRows, cols: model.freeze.leftCols };
  const views = (sheet['!views'] as Array<{ state?: string; ySplit?: number; xSplit?: number }> | undefined) ?? [];
  const view = views.find((each) => each.state === 'frozen' || each.state === 'split');
  const count = (value: unknown) => (Number.isInteger(value) && (value as number) > 0 ? (value as number) : 0);
  return { rows: count(view?.ySplit), cols: count(view?.xSplit) };
}

export function cellText(cell: ReaderCell | undefined): string {
  if (!cell) return '';
  if (cell.w !== undefined) return String(cell.w);
  if (cell.f && (cell.v === undefined || cell.v === 0)) return `=${cell.f}`;
  return cell.v === undefined || cell.v === null ? '' : String(cell.v);
}

function appendText(parent: HTMLElement, text: string): void {
  text.split('\n').forEach((line, i) => {
    if (i > 0) parent.append(parent.ownerDocument.createElement('br'));
    if (line) parent.append(line);
  });
}

function cellContent(doc: Document, cell: ReaderCell | undefined, request: SheetTableRequest, css: string, icon: string): HTMLElement {
  const span = doc.createElement('span');
  span.className = 'cv';
  if (css) span.style.cssText = css;
  if (icon) span.dataset.cfIcon = icon;
  const picture = cell?.f ? DISPIMG.exec(cell.f)?.[1] : undefined;
  const pictureUrl = picture === undefined ? undefined : request.cellImages?.get(picture);
  if (pictureUrl) {
    const image = doc.createElement('img');
    image.src = pictureUrl;
    image.alt = picture!;
    image.className = 'xlsx-cell-image';
    image.style.cssText = `max-width:${CELL_IMAGE_MAX_PX}px;max-height:${CELL_IMAGE_MAX_PX}px`;
    span.append(image);
    return span;
  }
  const target = cell?.l?.Target;
  if (typeof target === 'string' && OPENS_OUTSIDE.test(target)) {
    const link = doc.createElement('a');
    link.href = target;
    if (/^https?:/i.test(target)) {
      link.target = '_blank';
      link.rel = 'noopener noreferrer';
    }
    appendText(link, cellText(cell));
    span.append(link);
  } else if (typeof target === 'string' && target.startsWith('#')) {
    const link = doc.createElement('span');
    link.className = 'sheet-link';
    appendText(link, cellText(cell));
    span.append(link);
  } else {
    const runs = richTextRuns(cell?.r);
    if (!runs) appendText(span, cellText(cell));
    for (const run of runs ?? []) {
      const part = doc.createElement('span');
      if (run.css) part.style.cssText = run.css;
      appendText(part, run.text);
      span.append(part);
    }
  }
  return span;
}

export function buildSheetTable(doc: Document, request: SheetTableRequest): SheetTable {
  const { sheet, model, windowStart, rowLimit } = request;
  const table = doc.createElement('table');
  table.className = ['xlsx-table', model ? 'has-package-fidelity' : '', model && !model.showGridLines ? 'hide-gridlines' : ''].filter(Boolean).join(' ');
  if (model?.rightToLeft) table.dir = 'rtl';
  const used = sheetExtent(sheet).used;
  if (!used) return { table, truncated: false };
  const firstRow = Math.max(used.top, windowStart);
  const truncated = used.bottom - firstRow + 1 > rowLimit || used.right - used.left + 1 > COLUMN_LIMIT;
  const lastRow = Math.min(used.bottom, firstRow + rowLimit - 1);
  const lastCol = Math.min(used.right, used.left + COLUMN_LIMIT - 1);
  const columnCount = lastCol - used.left + 1;
  const freeze = frozen(sheet, model);
  const firstWindow = windowStart === 0;

  const colgroup = doc.createElement('colgroup');
  const lefts: number[] = [];
  let left = 0;
  for (let col = used.left; col <= lastCol; col++) {
    const element = doc.createElement('col');
    const width = columnWidth(col, sheet, model);
    lefts.push(left);
    if (columnHidden(col, sheet, model)) {
      element.setAttribute('data-hidden-col', '');
      element.style.cssText = 'display:none;width:0';
    } else {
      if (width !== null) element.style.width = `${width}px`;
      left += width ?? UNKNOWN_WIDTH_PX;
    }
    colgroup.append(element);
  }
  table.append(colgroup);
  if (model && model.drawings.length > 0) table.style.width = `${left}px`;

  // Merged ranges clipped to the window: the top-left cell spans, the others are left out.
  const spans = new Map<string, { rows: number; cols: number; firstRow: number; lastRow: number }>();
  const covered = new Set<string>();
  for (const merge of mergesOf(sheet)) {
    const top = Math.max(merge.s.r, firstRow);
    const leftCol = Math.max(merge.s.c, used.left);
    const bottom = Math.min(merge.e.r, lastRow);
    const right = Math.min(merge.e.c, lastCol);
    if (top > bottom || leftCol > right) continue;
    spans.set(addressOf(top, leftCol), { rows: bottom - top + 1, cols: right - leftCol + 1, firstRow: top, lastRow: bottom });
    for (let r = top; r <= bottom; r++) for (let c = leftCol; c <= right; c++) if (r !== top || c !== leftCol) covered.add(addressOf(r, c));
  }

  const head = doc.createElement('thead');
  const body = doc.createElement('tbody');
  let headerRow = -1;
  if (firstWindow) for (let row = firstRow; row <= lastRow && headerRow < 0; row++) if (!rowHidden(row, sheet, model)) headerRow = row;
  let top = 0;
  for (let row = firstRow; row <= lastRow; row++) {
    const tr = doc.createElement('tr');
    if (rowHidden(row, sheet, model)) {
      tr.dataset.rowHidden = 'true';
      tr.hidden = true;
      const filler = doc.createElement('td');
      filler.colSpan = columnCount;
      tr.append(filler);
      body.append(tr);
      continue;
    }
    const height = rowHeight(row, sheet, model);
    if (height !== null) {
      tr.dataset.fixedRowHeight = 'true';
      tr.style.height = `${height}px`;
      tr.style.setProperty('--xlsx-row-height', `${height}px`);
    }
    const outline = model?.rows[row]?.outlineLevel ?? (sheet['!rows'] as ReaderRow[] | undefined)?.[row]?.level ?? 0;
    if (outline > 0) tr.dataset.outlineLevel = String(outline);
    if (model?.rows[row]?.collapsed) tr.dataset.collapsed = 'true';
    const frozenRow = firstWindow && row - used.top < freeze.rows;
    for (let col = used.left; col <= lastCol; col++) {
      const address = addressOf(row, col);
      if (covered.has(address)) continue;
      const cell = sheet[address] as ReaderCell | undefined;
      const td = doc.createElement(row === headerRow ? 'th' : 'td');
      td.dataset.addr = address;
      const span = spans.get(address);
      if (span) {
        td.rowSpan = span.rows;
        td.colSpan = span.cols;
        if (span.rows > 1) {
          let sum = 0;
          for (let r = span.firstRow; r <= span.lastRow; r++) sum += rowHeight(r, sheet, model) ?? UNKNOWN_HEIGHT_PX;
          td.style.setProperty('--xlsx-cell-height', `${sum}px`);
        }
      }
      const fidelity = model?.cells[address];
      const comments = Array.isArray(cell?.c) ? cell!.c : [];
      const title = [cell?.f ? `=${cell.f}` : '', cell?.l?.Tooltip ?? '', ...comments.map((each) => `${each.a ?? ''}: ${each.t ?? ''}`), fidelity?.title ?? '']
        .filter(Boolean)
        .join('\n');
      if (title) td.title = title;
      const frozenCol = col - used.left < freeze.cols;
      const classes = [
        frozenRow && frozenCol ? 'frozen-corner' : frozenRow ? 'frozen-row' : frozenCol ? 'frozen-col' : '',
        ...(fidelity?.classes ?? []).filter((name) => MODEL_CLASS.test(name)),
        cell?.t === 'n' && !hasHorizontalAlignment(cell.s) ? 'num' : '',
        comments.length > 0 ? 'has-note' : '',
        cell?.f ? 'has-formula' : '',
      ].filter(Boolean);
      if (classes.length > 0) td.className = classes.join(' ');
      const css = [fidelity?.tableCss, fidelity?.baseCss, fidelity?.conditionalCss, readerCellCss(cell?.s)].filter(Boolean).join(';');
      if (css) td.style.cssText += css;
      if (frozenRow) td.style.setProperty('--freeze-top', `${top}px`);
      if (frozenCol) td.style.setProperty('--freeze-left', `${lefts[col - used.left]}px`);
      td.append(cellContent(doc, cell, request, fidelity?.contentCss ?? '', fidelity?.icon ?? ''));
      tr.append(td);
    }
    (row === headerRow ? head : body).append(tr);
    top += height ?? UNKNOWN_HEIGHT_PX;
  }
  if (head.rows.length > 0) table.append(head);
  table.append(body);
  return { table, truncated };
}

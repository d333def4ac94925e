import { LAST_COLUMN } from './cell_address';
import type { ColumnModel, RowModel } from './fidelity_model';
import type { ScannedSheet } from './sheet_scan';
import { lowerBound } from './sorted_search';
import { flag, numberOf } from './xml_tree';

export const PX_PER_WIDTH_UNIT = 7.45;
export const PX_PER_POINT = 96 / 72;
export const EMU_PER_PX = 9_525;

export interface SheetLayout {
  defaultColWidthPx: number;
  defaultRowHeightPx: number;
  columns: ColumnModel[];
  rows: Record<number, RowModel>;
  // Left edge of a column and top edge of a row, in px from the sheet's corner.
  columnLeft(col: number): number;
  rowTop(row: number): number;
}

const clampColumn = (value: number) => Math.min(LAST_COLUMN, Math.max(0, Math.trunc(value)));

export function sheetLayout(scanned: ScannedSheet): SheetLayout {
  const format = scanned.sheetFormatPr?.attributes ?? {};
  const defaultColWidthPx = Math.max(24, numberOf(format.defaultColWidth, 8.43) * PX_PER_WIDTH_UNIT);
  const defaultRowHeightPx = Math.max(12, numberOf(format.defaultRowHeight, 15) * PX_PER_POINT);
  const columns = scanned.cols.map((col): ColumnModel => {
    const a = col.attributes;
    const min = clampColumn(numberOf(a.min, 1) - 1);
    return {
      min,
      max: Math.max(min, clampColumn(numberOf(a.max, a.min === undefined ? 1 : Number(a.min)) - 1)),
      widthPx: Math.max(1, numberOf(a.width, numberOf(format.defaultColWidth, 8.43)) * PX_PER_WIDTH_UNIT),
      hidden: flag(a.hidden, false),
      outlineLevel: numberOf(a.outlineLevel, 0),
    };
  });
  const rows: Record<number, RowModel> = {};
  for (const [index, row] of scanned.rows) {
    rows[index] = {
      ...(row.ht !== undefined ? { heightPx: row.ht * PX_PER_POINT } : {}),
      hidden: row.hidden,
      outlineLevel: row.outlineLevel,
      collapsed: row.collapsed,
    };
  }
  return { defaultColWidthPx, defaultRowHeightPx, columns, rows, columnLeft: columnOffsets(columns, defaultColWidthPx), rowTop: rowOffsets(rows, defaultRowHeightPx) };
}

function columnOffsets(columns: ColumnModel[], fallback: number): (col: number) => number {
  let lefts: Float64Array | null = null;
  return (col) => {
    if (!lefts) {
      const widths = new Float64Array(LAST_COLUMN + 1).fill(fallback);
      // Later entries win; each column is set once however many entries overlap it.
      const unset = new Int32Array(LAST_COLUMN + 2).map((_, i) => i);
      const nextUnset = (c: number): number => {
        while (unset[c] !== c) c = unset[c] = unset[unset[c]!]!;
        return c;
      };
      for (let i = columns.length - 1; i >= 0; i--) {
        const column = columns[i]!;
        for (let c = nextUnset(column.min); c <= column.max; c = nextUnset(c)) {
          widths[c] = column.hidden ? 0 : column.widthPx;
          unset[c] = c + 1;
        }
      }
      lefts = new Float64Array(LAST_COLUMN + 2);
      for (let c = 0; c <= LAST_COLUMN; c++) lefts[c + 1] = lefts[c]! + widths[c]!;
    }
    return lefts[clampColumn(col)]!;
  };
}

// Rows are many: the default height times the index, corrected by the declared rows above.
function rowOffsets(rows: Record<number, RowModel>, fallback: number): (row: number) => number {
  const declared = Object.keys(rows).map(Number).sort((a, b) => a - b);
  const corrections = [0];
  for (const index of declared) {
    const row = rows[index]!;
    const height = row.hidden ? 0 : (row.heightPx ?? fallback);
    corrections.push(corrections[corrections.length - 1]! + height - fallback);
  }
  return (row) => Math.max(0, row) * fallback + corrections[lowerBound(declared, row, (index) => index)]!;
}

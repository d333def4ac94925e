// Where a sheet's cells lie: read once per sheet, since a large sheet has millions of keys.
import type { WorkSheet } from 'xlsx-js-style';
import { parseAddress, type CellRange } from './fidelity/cell_address';

export interface SheetExtent {
  // Null when the sheet has no cell and no merged range.
  used: CellRange | null;
  // The highest row index of any cell plus 1.
  rowCount: number;
}

interface Merge {
  s: { r: number; c: number };
  e: { r: number; c: number };
}

const extents = new WeakMap<WorkSheet, SheetExtent>();

export const mergesOf = (sheet: WorkSheet): Merge[] => (Array.isArray(sheet['!merges']) ? (sheet['!merges'] as Merge[]) : []);

export function sheetExtent(sheet: WorkSheet): SheetExtent {
  const known = extents.get(sheet);
  if (known) return known;
  let top = Infinity;
  let left = Infinity;
  let bottom = -1;
  let right = -1;
  for (const key of Object.keys(sheet)) {
    if (key.startsWith('!')) continue;
    const point = parseAddress(key);
    if (!point) continue;
    top = Math.min(top, point.row);
    left = Math.min(left, point.col);
    bottom = Math.max(bottom, point.row);
    right = Math.max(right, point.col);
  }
  const rowCount = bottom + 1;
  for (const merge of mergesOf(sheet)) {
    top = Math.min(top, merge.s.r);
    left = Math.min(left, merge.s.c);
    bottom = Math.max(bottom, merge.e.r);
    right = Math.max(right, merge.e.c);
  }
  const extent = { used: bottom < 0 ? null : { top, left, bottom, right }, rowCount };
  extents.set(sheet, extent);
  return extent;
}

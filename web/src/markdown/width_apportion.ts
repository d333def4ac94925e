// Splitting a whole into integer parts in proportion to weights (largest remainders first).
import { WIDTH_TOTAL } from './width_rules.ts';

// floor(total × weight / sum) each, then the rest one at a time to the largest fractional
// parts (ties to the lower index), cycling when there are more than columns.
export function apportion(weights: readonly number[], total: number): number[] {
  const sum = weights.reduce((a, b) => a + b, 0);
  const exact = weights.map((weight) => (total * weight) / sum);
  const parts = exact.map(Math.floor);
  const order = exact.map((value, index) => ({ index, fraction: value - Math.floor(value) })).sort((a, b) => b.fraction - a.fraction || a.index - b.index);
  let rest = total - parts.reduce((a, b) => a + b, 0);
  for (let step = 0; rest > 0; step += 1, rest -= 1) parts[order[step % order.length]!.index]! += 1;
  return parts;
}

// Column pixel widths as units of the whole; null for no widths, more than 100 or a width ≤ 0.
export function pixelsToUnits(pixels: readonly number[]): number[] | null {
  if (pixels.length === 0 || pixels.length > 100 || !pixels.every((width) => Number.isFinite(width) && width > 0)) return null;
  const units = apportion(pixels, WIDTH_TOTAL);
  for (let index = 0; index < units.length; index += 1) {
    if (units[index]! > 0) continue;
    const widest = units.indexOf(Math.max(...units));
    units[widest]! -= 1;
    units[index] = 1;
  }
  return units;
}

export const MIN_COLUMN_PX = 96;

export interface ColumnLayout {
  pixels: number[];
  tableWidth: number;
  overflowing: boolean;
}

// Each column gets 96 px and its share of whatever the view has beyond that.
export function layoutColumnPixels(widths: readonly number[], viewWidth: number): ColumnLayout {
  const floor = MIN_COLUMN_PX * widths.length;
  const tableWidth = Math.max(Math.max(1, Math.floor(viewWidth)), floor);
  const shares = apportion(widths, tableWidth - floor);
  return { pixels: shares.map((share) => share + MIN_COLUMN_PX), tableWidth, overflowing: tableWidth > viewWidth };
}

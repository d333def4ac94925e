// Column widths in ten-thousandths of the whole.
export const WIDTH_TOTAL = 10000;

export function equalWidths(count: number): number[] {
  const part = Math.floor(WIDTH_TOTAL / count);
  const extra = WIDTH_TOTAL - part * count;
  return Array.from({ length: count }, (_, index) => part + (index < extra ? 1 : 0));
}

export function areValidWidths(widths: unknown, minCount: number, maxCount: number): widths is number[] {
  if (!Array.isArray(widths) || widths.length < minCount || widths.length > maxCount) return false;
  if (!widths.every((width) => Number.isInteger(width) && width >= 1 && width <= WIDTH_TOTAL)) return false;
  return widths.reduce((sum: number, width: number) => sum + width, 0) === WIDTH_TOTAL;
}

// A positive integer written without leading zeros; NaN otherwise.
export function readPositiveInteger(text: string | null): number {
  return text !== null && /^[1-9]\d*$/.test(text) ? Number(text) : Number.NaN;
}

export function sameWidths(a: readonly number[], b: readonly number[]): boolean {
  return a.length === b.length && a.every((width, index) => width === b[index]);
}

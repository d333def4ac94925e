// A1 addresses and ranges, 0-based inside, clamped to the sheet's A1:XFD1048576.

export const LAST_COLUMN = 16_383;
export const LAST_ROW = 1_048_575;

export interface CellPoint {
  row: number;
  col: number;
}

export interface CellRange {
  top: number;
  left: number;
  bottom: number;
  right: number;
}

export function columnName(col: number): string {
  let name = '';
  for (let n = col + 1; n > 0; n = Math.floor((n - 1) / 26)) name = String.fromCharCode(65 + ((n - 1) % 26)) + name;
  return name;
}

export const addressOf = (row: number, col: number) => `${columnName(col)}${row + 1}`;

const ADDRESS = /^\$?([A-Za-z]{1,3})\$?(\d{1,7})$/;

export function parseAddress(text: string): CellPoint | null {
  const match = ADDRESS.exec(text.trim());
  if (!match) return null;
  let col = 0;
  for (const letter of match[1]!.toUpperCase()) col = col * 26 + letter.charCodeAt(0) - 64;
  const row = Number(match[2]!);
  if (col < 1 || col - 1 > LAST_COLUMN || row < 1 || row - 1 > LAST_ROW) return null;
  return { row: row - 1, col: col - 1 };
}

// "B2:D9", or a single cell; the corners in either order.
export function parseRange(text: string): CellRange | null {
  const [first = '', second = first] = text.split(':');
  const a = parseAddress(first);
  const b = parseAddress(second);
  if (!a || !b) return null;
  return { top: Math.min(a.row, b.row), left: Math.min(a.col, b.col), bottom: Math.max(a.row, b.row), right: Math.max(a.col, b.col) };
}

// A space-separated list of ranges, as in sqref.
export const parseRangeList = (text: string | undefined): CellRange[] =>
  (text ?? '').split(/\s+/).flatMap((part) => {
    const range = part ? parseRange(part) : null;
    return range ? [range] : [];
  });

// Each position of the range in row order, at most `limit` of them.
export function* rangePositions(range: CellRange, limit: number): Generator<CellPoint> {
  let visited = 0;
  for (let row = range.top; row <= range.bottom; row++) {
    for (let col = range.left; col <= range.right; col++) {
      if (visited++ >= limit) return;
      yield { row, col };
    }
  }
}

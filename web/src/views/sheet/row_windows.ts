// Large sheets are shown 1,000 rows at a time; a sheet with drawings is shown whole so that its
// pictures and charts stay over the rows they are anchored to.
export const WINDOW_ROWS = 1_000;

export interface RowWindow {
  start: number;
  // Exclusive.
  end: number;
}

export const windowSize = (rowCount: number, hasDrawings: boolean) => (hasDrawings ? Math.max(WINDOW_ROWS, rowCount) : WINDOW_ROWS);

export function rowWindows(rowCount: number, hasDrawings: boolean): RowWindow[] {
  const size = windowSize(rowCount, hasDrawings);
  const windows: RowWindow[] = [];
  for (let start = 0; start < rowCount; start += size) windows.push({ start, end: Math.min(rowCount, start + size) });
  return windows.length > 0 ? windows : [{ start: 0, end: 0 }];
}

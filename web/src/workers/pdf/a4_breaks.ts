// Where the pages of a long capture end: between blocks where possible, keeping a heading
// with what follows it, inside a block only at its safe places. Pure: boxes in, breaks out.

export interface BreakBlock {
  top: number;
  bottom: number;
  // Places inside the block where a page may end (tops and bottoms of items, rows, lines).
  safeBreaks: readonly number[];
  // A heading stays with the block after it.
  keepWithNext: boolean;
}

const TOLERANCE = 0.5;
const MIN_SLICE = 8;

// Break positions from 0 to the total height; consecutive pairs are the pages' slices.
export function pageBreaks(blocks: readonly BreakBlock[], pageHeight: number, totalHeight: number): number[] {
  const breaks = [0];
  if (blocks.length === 0 || !(pageHeight > 0)) return breaks;
  const last = () => breaks[breaks.length - 1]!;
  const record = (at: number) => {
    if (at > last() + TOLERANCE) breaks.push(at);
  };
  const sorted = [...blocks].sort((a, b) => a.top - b.top);
  sorted.forEach((block, index) => {
    const following = block.keepWithNext ? sorted[index + 1] : undefined;
    const end = following ? Math.max(block.bottom, following.bottom) : block.bottom;
    if (end > last() + pageHeight && block.top > last()) record(block.top);
    while (block.bottom > last() + pageHeight) {
      const from = last() + MIN_SLICE;
      const to = last() + pageHeight + TOLERANCE;
      const safe = block.safeBreaks.filter((at) => at >= from && at <= to);
      // Always at least 8 px on, so the walk ends.
      record(safe.length ? Math.max(...safe) : last() + pageHeight);
    }
  });
  if (Math.abs(totalHeight - last()) > 1 && totalHeight > last()) breaks.push(totalHeight);
  return breaks;
}

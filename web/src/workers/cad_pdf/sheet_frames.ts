// Sheet frames: the drawing's title-block rectangles, found among its strokes, become pages.

export interface Rect {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}

const width = (r: Rect) => r.maxX - r.minX;
const height = (r: Rect) => r.maxY - r.minY;
const area = (r: Rect) => width(r) * height(r);

/** The rectangle a stroke draws when it is a closed axis-parallel frame of a sheet's shape. */
export function frameOf(points: ArrayLike<number>, closed: boolean): Rect | null {
  const count = points.length / 2;
  let corners = count;
  if (count === 5 && !closed) {
    const magnitude = Math.max(1, ...Array.from(points, Math.abs));
    const tolerance = 1e-9 * magnitude + 1e-9;
    if (Math.abs(points[0]! - points[8]!) > tolerance || Math.abs(points[1]! - points[9]!) > tolerance) return null;
    corners = 4;
  } else if (!(count === 4 && closed)) return null;
  const xs = Array.from({ length: corners }, (_v, i) => points[2 * i]!);
  const ys = Array.from({ length: corners }, (_v, i) => points[2 * i + 1]!);
  const rect = { minX: Math.min(...xs), minY: Math.min(...ys), maxX: Math.max(...xs), maxY: Math.max(...ys) };
  const w = width(rect);
  const h = height(rect);
  if (!(w > 0 && h > 0)) return null;
  const tolerance = 1e-4 * Math.max(w, h);
  for (let i = 0; i < corners; i++) {
    const j = (i + 1) % corners;
    if (Math.abs(xs[i]! - xs[j]!) > tolerance && Math.abs(ys[i]! - ys[j]!) > tolerance) return null;
  }
  const aspect = Math.max(w, h) / Math.min(w, h);
  const sheetLike = (aspect >= 1.38 && aspect <= 1.46) || (aspect >= 1.7 && aspect <= 4.4);
  return sheetLike ? rect : null;
}

function inside(inner: Rect, outer: Rect, slack: number): boolean {
  return inner.minX >= outer.minX - slack && inner.minY >= outer.minY - slack && inner.maxX <= outer.maxX + slack && inner.maxY <= outer.maxY + slack;
}

/**
 * The sheet frames of a drawing in reading order (rows from the top, each left to right), or
 * none when fewer than 90 % of the drawing's anchor points lie in a frame.
 */
export function sheetFrames(candidates: Rect[], anchors: ArrayLike<number>): Rect[] {
  if (candidates.length === 0) return [];
  const largest = Math.max(...candidates.map(area));
  const kept: Rect[] = [];
  for (const c of candidates.filter((r) => area(r) >= 0.05 * largest).sort((a, b) => area(b) - area(a))) {
    if (!kept.some((k) => inside(c, k, 0.01 * Math.max(width(k), height(k))))) kept.push(c);
  }
  let within = 0;
  const anchorCount = anchors.length / 2;
  for (let i = 0; i < anchorCount; i++) {
    const x = anchors[2 * i]!;
    const y = anchors[2 * i + 1]!;
    if (kept.some((k) => x >= k.minX && x <= k.maxX && y >= k.minY && y <= k.maxY)) within++;
  }
  if (within < 0.9 * anchorCount) return [];
  const rows: Rect[][] = [];
  for (const frame of [...kept].sort((a, b) => b.maxY - a.maxY)) {
    const row = rows.find((r) =>
      r.some((other) => {
        const overlap = Math.min(frame.maxY, other.maxY) - Math.max(frame.minY, other.minY) > 0;
        const centres = Math.abs((frame.minY + frame.maxY) / 2 - (other.minY + other.maxY) / 2);
        return overlap && centres < Math.min(height(frame), height(other)) / 2;
      }),
    );
    if (row) row.push(frame);
    else rows.push([frame]);
  }
  return rows.flatMap((row) => row.sort((a, b) => a.minX - b.minX));
}

export const PAPER_MM: Record<string, [number, number]> = {
  A4: [297, 210],
  A3: [420, 297],
  A2: [594, 420],
  A1: [841, 594],
  A0: [1189, 841],
};
const POINTS_PER_MM = 72 / 25.4;
const MARGIN_MM = 10;

export interface PageLayout {
  width: number;
  height: number;
  /** Page point = drawing point * scale + offset. */
  scale: number;
  offsetX: number;
  offsetY: number;
}

/** The region centred on a page of the paper, portrait when the region is taller than wide. */
export function layoutPage(region: Rect, paper: string): PageLayout {
  const [long, short] = PAPER_MM[paper] ?? PAPER_MM.A3!;
  const portrait = height(region) > width(region);
  const pageW = (portrait ? short : long) * POINTS_PER_MM;
  const pageH = (portrait ? long : short) * POINTS_PER_MM;
  const margin = 2 * MARGIN_MM * POINTS_PER_MM;
  const rw = Math.max(width(region), 1e-9);
  const rh = Math.max(height(region), 1e-9);
  const scale = Math.min((pageW - margin) / rw, (pageH - margin) / rh);
  return {
    width: pageW,
    height: pageH,
    scale,
    offsetX: (pageW - rw * scale) / 2 - region.minX * scale,
    offsetY: (pageH - rh * scale) / 2 - region.minY * scale,
  };
}

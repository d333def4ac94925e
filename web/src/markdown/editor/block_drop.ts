// The geometry of dragging blocks: where they land, whether the pointer is near enough to
// drop, and how fast the editor scrolls near its edges.
export interface HostBox {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export const DROP_MARGIN = 48;
export const EDGE_ZONE = 72;
export const EDGE_MAX_SPEED = 18;

// The index the first moved block gets once the sources are taken out.
export function dropIndex(sources: readonly number[], target: number, after: boolean, blockCount: number, newDocument: boolean): number {
  const valid = [...new Set(sources)].filter((index) => Number.isInteger(index) && index >= 0 && index < blockCount).sort((a, b) => a - b);
  const first = valid[0] ?? sources[0] ?? 0;
  if (valid.length === 0 || !Number.isInteger(target) || target < 0 || target >= blockCount) return first;
  if (newDocument && valid[0] === 0) return first;
  const point = target + (after ? 1 : 0);
  const before = valid.filter((index) => index < point).length;
  const lowest = newDocument ? 1 : 0;
  return Math.min(blockCount - valid.length, Math.max(lowest, point - before));
}

// Pixels per frame, negative upwards; 0 outside the edge zones.
export function edgeScrollSpeed(y: number, top: number, bottom: number, zone = EDGE_ZONE, maxSpeed = EDGE_MAX_SPEED): number {
  if (y < top + zone) {
    const depth = Math.min(1, (top + zone - y) / zone);
    return -maxSpeed * depth * depth;
  }
  if (y > bottom - zone) {
    const depth = Math.min(1, (y - (bottom - zone)) / zone);
    return maxSpeed * depth * depth;
  }
  return 0;
}

export function nearHost(x: number, y: number, box: HostBox, margin = DROP_MARGIN): boolean {
  return x >= box.left - margin && x <= box.right + margin && y >= box.top - margin && y <= box.bottom + margin;
}

// A fill arrives as triangles; when their outer edges chain into closed loops, the loops are
// drawn as one even-odd fill (no seams between triangles), else each triangle is its own loop.

export type Loop = number[]; // x, y, x, y, ...

/** The boundary loops of the triangles (flat x, y per vertex, three vertices each), or null. */
export function outlineLoops(triangles: ArrayLike<number>): Loop[] | null {
  const ids = new Map<string, number>();
  const coords: number[] = [];
  const idOf = (x: number, y: number): number => {
    const key = `${x},${y}`;
    let id = ids.get(key);
    if (id === undefined) {
      id = coords.length / 2;
      ids.set(key, id);
      coords.push(x, y);
    }
    return id;
  };
  const directed: [number, number][] = [];
  const uses = new Map<string, number>();
  for (let t = 0; t + 5 < triangles.length; t += 6) {
    const v = [0, 1, 2].map((k) => idOf(triangles[t + 2 * k]!, triangles[t + 2 * k + 1]!));
    for (let k = 0; k < 3; k++) {
      const a = v[k]!;
      const b = v[(k + 1) % 3]!;
      if (a === b) continue;
      directed.push([a, b]);
      const key = a < b ? `${a}:${b}` : `${b}:${a}`;
      uses.set(key, (uses.get(key) ?? 0) + 1);
    }
  }
  const next = new Map<number, number>();
  for (const [a, b] of directed) {
    if (uses.get(a < b ? `${a}:${b}` : `${b}:${a}`) !== 1) continue;
    if (next.has(a)) return null;
    next.set(a, b);
  }
  if (next.size === 0) return null;
  const loops: Loop[] = [];
  const visited = new Set<number>();
  for (const start of next.keys()) {
    if (visited.has(start)) continue;
    const loop: Loop = [];
    let at: number | undefined = start;
    while (at !== undefined && !visited.has(at)) {
      visited.add(at);
      loop.push(coords[2 * at]!, coords[2 * at + 1]!);
      at = next.get(at);
    }
    if (at !== start || loop.length < 6) return null;
    loops.push(loop);
  }
  return loops;
}

import { describe, expect, test } from 'vitest';
import { outlineLoops } from '../../../src/workers/cad_pdf/fill_outline.ts';
import { frameOf, layoutPage, sheetFrames, type Rect } from '../../../src/workers/cad_pdf/sheet_frames.ts';

const rect = (minX: number, minY: number, w: number, h: number): Rect => ({ minX, minY, maxX: minX + w, maxY: minY + h });
const corners = (r: Rect) => [r.minX, r.minY, r.maxX, r.minY, r.maxX, r.maxY, r.minX, r.maxY];

/** `count` anchors spread over the rectangle's inside. */
function anchorsIn(r: Rect, count: number): number[] {
  return Array.from({ length: count }, (_v, i) => [r.minX + ((i + 0.5) / count) * (r.maxX - r.minX), (r.minY + r.maxY) / 2]).flat();
}

describe('frame candidates', () => {
  const a3 = rect(0, 0, 420, 297);
  test.each<[string, number[], boolean, Rect | null]>([
    ['closed four corners of an A3 sheet', corners(a3), true, a3],
    ['five points returning to the start', [...corners(a3), 0, 0], false, a3],
    ['four corners left open', corners(a3), false, null],
    ['five points not returning', [...corners(a3), 1, 0], false, null],
    ['a square', corners(rect(0, 0, 100, 100)), true, null],
    ['a long strip of aspect 2', corners(rect(0, 0, 200, 100)), true, rect(0, 0, 200, 100)],
    ['a strip of aspect 5', corners(rect(0, 0, 500, 100)), true, null],
    ['a rotated rectangle', [0, 0, 300, 100, 200, 400, -100, 300], true, null],
    ['no area', [0, 0, 10, 0, 10, 0, 0, 0], true, null],
  ])('%s', (_name, points, closed, frame) => {
    expect(frameOf(points, closed)).toEqual(frame);
  });
});

describe('sheet frames', () => {
  const left = rect(0, 0, 420, 297);
  const right = rect(430, 0, 420, 297);

  test('two A3 frames side by side with 95 % of the content inside: two pages, left first', () => {
    const anchors = [...anchorsIn(right, 50), ...anchorsIn(left, 45), ...anchorsIn(rect(0, 400, 10, 10), 5)];
    expect(sheetFrames([right, left], anchors)).toEqual([left, right]);
  });

  test('a large legend outside the frames (more than 10 % of the anchors): no frames', () => {
    const anchors = [...anchorsIn(left, 40), ...anchorsIn(right, 40), ...anchorsIn(rect(0, 400, 800, 100), 20)];
    expect(sheetFrames([left, right], anchors)).toEqual([]);
  });

  test('rows from the top, each left to right', () => {
    const top = [rect(430, 310, 420, 297), rect(0, 305, 420, 297)];
    const bottom = [rect(430, 0, 420, 297), rect(0, 0, 420, 297)];
    const all = [bottom[0]!, top[0]!, bottom[1]!, top[1]!];
    expect(sheetFrames(all, all.flatMap((r) => anchorsIn(r, 10)))).toEqual([top[1], top[0], bottom[1], bottom[0]]);
  });

  test('nested frames are dropped and tiny candidates ignored', () => {
    const inner = rect(10, 10, 297, 210);
    const tiny = rect(500, 500, 14, 10);
    expect(sheetFrames([inner, left, tiny], anchorsIn(left, 20))).toEqual([left]);
  });
});

describe('page layout', () => {
  const mm = 72 / 25.4;
  test('a wide region on A3 landscape, centred between the margins', () => {
    const page = layoutPage(rect(100, 50, 840, 297), 'A3');
    expect([page.width, page.height]).toEqual([420 * mm, 297 * mm]);
    expect(page.scale).toBeCloseTo((400 * mm) / 840);
    expect(100 * page.scale + page.offsetX).toBeCloseTo(10 * mm);
    expect(50 * page.scale + page.offsetY + (297 * page.scale) / 2).toBeCloseTo(page.height / 2);
  });

  test('a tall region turns the page to portrait', () => {
    const page = layoutPage(rect(0, 0, 100, 300), 'A4');
    expect([page.width, page.height]).toEqual([210 * mm, 297 * mm]);
  });
});

describe('fill outlines', () => {
  const outer = [0, 0, 10, 0, 10, 10, 0, 10];
  const inner = [3, 3, 7, 3, 7, 7, 3, 7];
  const at = (ring: number[], k: number) => [ring[(2 * k) % 8]!, ring[(2 * k + 1) % 8]!];
  const annulus = [0, 1, 2, 3].flatMap((k) => [...at(outer, k), ...at(outer, k + 1), ...at(inner, k + 1), ...at(outer, k), ...at(inner, k + 1), ...at(inner, k)]);

  test('an annulus gives its two rings', () => {
    const loops = outlineLoops(annulus)!;
    expect(loops).toHaveLength(2);
    expect(loops.map((l) => l.length / 2)).toEqual([4, 4]);
  });

  test.each([
    ['two triangles meeting at one corner', [0, 0, 1, 0, 1, 1, 0, 0, -1, 0, -1, -1]],
    ['no triangles', []],
  ])('%s cannot be chained', (_name, triangles) => {
    expect(outlineLoops(triangles)).toBeNull();
  });

  test('a square of two triangles is one loop', () => {
    expect(outlineLoops([0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1])).toEqual([[0, 0, 1, 0, 1, 1, 0, 1]]);
  });
});

import { expect, test } from 'vitest';
import { needsRedraw, pageCssWidth, renderScale } from '../../../src/views/pdf/render_scale';
import { CANVAS_PIXEL_CAP } from '../../../src/workers/pdf/pixel_cap';

const A4: [number, number] = [595.28, 841.89];

test.each([
  ['100 A4 pages at dpr 2 stay at 2', [...A4, 800, 2, 100], 2],
  ['a page size of 0 gives 2', [0, 841.89, 800, 2, 1], 2],
  ['a negative page size gives 2', [-5, 841.89, 800, 2, 1], 2],
  ['a dpr of NaN counts as 1', [...A4, 1190.56, Number.NaN, 1], 2],
  ['sharp screens get quarter steps above 2', [...A4, 1000, 2, 1], 3.5],
  ['the pixel budget holds a wide page back', [...A4, 3000, 2, 8], 6],
] as Array<[string, [number, number, number, number, number], number]>)('%s', (_name, args, scale) => {
  expect(renderScale(...args)).toBe(scale);
});

test('a 200-inch square page goes below 2 to stay within the canvas cap', () => {
  const side = 14_400;
  const scale = renderScale(side, side, 800, 2, 1);
  expect(scale).toBeLessThan(2);
  expect(Math.ceil(side * scale) ** 2).toBeLessThanOrEqual(CANVAS_PIXEL_CAP);
});

test.each([
  [2, 2.25, false],
  [2, 2.5, true],
  [0, 2, true],
  [3, 2.5, true],
])('from %f to %f redraws: %s', (current, wanted, redraw) => {
  expect(needsRedraw(current, wanted)).toBe(redraw);
});

test.each([
  [848, 1, 800],
  [100, 1, 160],
  [848, 1.5, 1200],
])('a %i px container at zoom %f shows pages %i px wide', (container, zoom, width) => {
  expect(pageCssWidth(container, zoom)).toBe(width);
});

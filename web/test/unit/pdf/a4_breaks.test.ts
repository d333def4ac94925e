import { expect, test } from 'vitest';
import { pageBreaks, type BreakBlock } from '../../../src/workers/pdf/a4_breaks';

const block = (top: number, bottom: number, safeBreaks: number[] = [], keepWithNext = false): BreakBlock => ({ top, bottom, safeBreaks, keepWithNext });
const heading = (top: number, bottom: number) => block(top, bottom, [], true);

// Pages 100 px high throughout.
test.each([
  ['blocks that fit end at the total height', [block(0, 40), block(40, 90)], 90, [0, 90]],
  ['a total within 1 px of the last break adds nothing', [block(0, 200.5)], 200.6, [0, 100, 200]],
  ['a block that would cross the page foot starts the next page', [block(0, 60), block(60, 130)], 130, [0, 60, 130]],
  ['a heading at the page foot moves with the next block', [block(0, 80), heading(80, 95), block(95, 150)], 150, [0, 80, 150]],
  ['a heading whose next block fits stays', [block(0, 50), heading(50, 60), block(60, 90)], 90, [0, 90]],
  [
    'a long list breaks at its last item edge within the page',
    [block(0, 250, [0, 45, 90, 135, 180, 225, 250])],
    250,
    [0, 90, 180, 250],
  ],
  ['a safe break less than 8 px on is not taken', [block(0, 150, [5])], 150, [0, 100, 150]],
  ['a safe break 0.5 px past the page is taken', [block(0, 150, [100.5])], 150, [0, 100.5, 150]],
  ['without safe breaks a tall block is cut every page', [block(0, 250)], 250, [0, 100, 200, 250]],
  ['an oversized paragraph splits at line boundaries', [block(10, 230, [10, 34, 58, 82, 106, 130, 154, 178, 202, 226, 230])], 230, [0, 10, 106, 202, 230]],
  ['no blocks: no slices', [], 2, [0]],
] as Array<[string, BreakBlock[], number, number[]]>)('%s', (_name, blocks, total, breaks) => {
  expect(pageBreaks(blocks, 100, total)).toEqual(breaks);
});

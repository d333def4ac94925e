import { describe, expect, test } from 'vitest';
import { itemOverList, smallestBoxAt, type Span } from '../../../src/views/markdown/list_targets.ts';

// Boxes of a nested list as they stand on the page:
// - a        (a's box holds a1 and a2)
//   - a1     (a1's box holds a1x)
//     - a1x
//   - a2
// - b        (b is as tall as a1x; its box overlaps a's last pixels)
const BOXES: Record<string, Span> = {
  a: { top: 0, bottom: 120 },
  a1: { top: 30, bottom: 90 },
  a1x: { top: 60, bottom: 90 },
  a2: { top: 90, bottom: 118 },
  b: { top: 116, bottom: 146 },
};
const ITEMS = Object.keys(BOXES);

describe('smallestBoxAt', () => {
  test.each([
    { name: 'on the top item\'s own line', y: 10, found: 'a' },
    { name: 'on a nested item\'s own line: the nested item, not its parent', y: 40, found: 'a1' },
    { name: 'on the innermost item', y: 75, found: 'a1x' },
    // a1 (60 tall), a1x and a2 hold 90: a2 (28) is the smallest
    { name: 'on the edge shared by an item and a smaller neighbour: the smaller', y: 90, found: 'a2' },
    // a2 (28 tall) and b (30) overlap: a2 is smaller although b comes later
    { name: 'where a smaller item overlaps a later one: the smaller', y: 117, found: 'a2' },
    { name: 'past every box', y: 150, found: null },
  ])('$name', ({ y, found }) => {
    expect(smallestBoxAt(ITEMS, (id) => BOXES[id]!, y)).toBe(found);
  });

  test.each([
    // two boxes 30 tall: the middle of x (15) is 12 away, of y (41) 14
    { name: 'nearer the first middle', y: 27, found: 'x' },
    { name: 'nearer the second middle', y: 29, found: 'y' },
  ])('boxes alike in size go to the nearest middle: $name', ({ y, found }) => {
    const boxes: Record<string, Span> = { x: { top: 0, bottom: 30 }, y: { top: 26, bottom: 56 } };
    expect(smallestBoxAt(['x', 'y'], (id) => boxes[id]!, y)).toBe(found);
  });

  test.each([
    { name: 'a pixel above the box counts with a pixel of slack', y: 29, slack: 1, found: 'x' },
    { name: 'two pixels above it does not', y: 28, slack: 1, found: null },
    { name: 'without slack the edge itself still counts', y: 30, slack: 0, found: 'x' },
  ])('$name', ({ y, slack, found }) => {
    expect(smallestBoxAt(['x', 'gone'], (id) => (id === 'x' ? { top: 30, bottom: 50 } : null), y, slack)).toBe(found);
  });
});

describe('itemOverList', () => {
  // A list from 100 to 160 with two items; the second item's box spills 6 pixels past the
  // list's bottom, as a floating picture in it would.
  const LIST: Span = { top: 100, bottom: 160 };
  const boxes: Record<string, Span> = { first: { top: 100, bottom: 130 }, last: { top: 130, bottom: 166 } };
  test.each([
    { name: 'inside the list: the item holding the height', y: 120, found: 'first' },
    { name: 'two pixels above the list: its first item', y: 98, found: 'first' },
    { name: 'three pixels above the list: nothing', y: 97, found: null },
    { name: 'two pixels below the list: its last item', y: 162, found: 'last' },
    { name: 'below the list, where only the spilling item reaches: nothing', y: 164, found: null },
  ])('$name', ({ y, found }) => {
    expect(itemOverList(LIST, ['first', 'last'], (id) => boxes[id]!, y)).toBe(found);
  });
});

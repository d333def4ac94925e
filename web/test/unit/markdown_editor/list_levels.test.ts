import { describe, expect, test } from 'vitest';
import { listLevelAvailability, type LevelEntry } from '../../../src/markdown/editor/list_levels.ts';

// - a
//   - b
//   - c
// - d
//   1. f
// - e
const entries: LevelEntry[] = [
  { id: 'a', depth: 0, listType: 'bullet' },
  { id: 'b', depth: 1, listType: 'bullet' },
  { id: 'c', depth: 1, listType: 'bullet' },
  { id: 'd', depth: 0, listType: 'bullet' },
  { id: 'f', depth: 1, listType: 'ordered' },
  { id: 'e', depth: 0, listType: 'bullet' },
];

describe('listLevelAvailability', () => {
  test.each([
    { ids: [], lift: 'missing-item', sink: 'missing-item' },
    { ids: ['x'], lift: 'missing-item', sink: 'missing-item' },
    { ids: ['a'], lift: 'root-level', sink: 'no-previous-sibling' },
    { ids: ['d'], lift: 'root-level', sink: null },
    { ids: ['b'], lift: null, sink: 'no-previous-sibling' },
    { ids: ['c'], lift: null, sink: null },
    { ids: ['b', 'c'], lift: null, sink: 'no-previous-sibling' },
    // the first item under another parent has no sibling before it
    { ids: ['f'], lift: null, sink: 'no-previous-sibling' },
    { ids: ['d', 'e'], lift: 'root-level', sink: null },
    { ids: ['a', 'b'], lift: 'mixed-depth', sink: 'mixed-depth' },
    { ids: ['c', 'f'], lift: 'mixed-list', sink: 'mixed-list' },
    { ids: ['a', 'e'], lift: 'non-contiguous', sink: 'non-contiguous' },
  ])('$ids', ({ ids, lift, sink }) => {
    expect(listLevelAvailability(entries, ids)).toEqual({ lift, sink });
  });
});

import { describe, expect, it } from 'vitest';
import { dropIndex, edgeScrollSpeed, nearHost } from '../../../src/markdown/editor/block_drop.ts';
import { LIST_INDENT_WIDTH, planListDrop, type ListDropInput, type PlannedItem } from '../../../src/markdown/editor/list_drop_plan.ts';

// Moves the blocks and returns the new order, the way the editor applies a destination.
function reorder(order: string[], sources: number[], destination: number): string[] {
  const moving = sources.map((index) => order[index]!);
  const rest = order.filter((_, index) => !sources.includes(index));
  rest.splice(destination, 0, ...moving);
  return rest;
}

describe('block drop index', () => {
  const five = ['1', '2', '3', '4', '5'];
  it.each([
    ['the third below the fifth', [2], 4, true, false, '1 2 4 5 3'],
    ['the third back onto its own place', [2], 2, false, false, '1 2 3 4 5'],
    ['the third just below itself', [2], 2, true, false, '1 2 3 4 5'],
    ['the fifth above the first', [4], 0, false, false, '5 1 2 3 4'],
    ['two blocks below the last', [0, 1], 4, true, false, '3 4 5 1 2'],
    ['above the title of a new document', [3], 0, false, true, '1 4 2 3 5'],
    ['the title of a new document', [0], 3, true, true, '1 2 3 4 5'],
    ['a target outside the document', [1], 9, true, false, '1 2 3 4 5'],
  ])('%s', (_name, sources, target, after, newDocument, expected) => {
    expect(reorder(five, sources, dropIndex(sources, target, after, five.length, newDocument)).join(' ')).toBe(expected);
  });
});

describe('edge scrolling and the drop zone', () => {
  it.each([
    ['the middle', 300, 0],
    ['the top edge', 100, -18],
    ['half into the top zone', 136, -4.5],
    ['half into the bottom zone', 664, 4.5],
    ['past the bottom', 800, 18],
  ])('scroll speed at %s', (_name, y, speed) => {
    expect(edgeScrollSpeed(y, 100, 700)).toBeCloseTo(speed);
  });
  const box = { left: 100, top: 100, right: 500, bottom: 700 };
  it.each([
    ['inside', 300, 300, true],
    ['48 px left of the box', 52, 300, true],
    ['49 px left of the box', 51, 300, false],
    ['48 px below the box', 300, 748, true],
    ['far above', 300, 0, false],
  ])('near the host: %s', (_name, x, y, near) => {
    expect(nearHost(x, y, box)).toBe(near);
  });
});

// Items written "  b" — two spaces per level, "#" for ordered, "[x]"/"[ ]" for tasks.
function list(...lines: string[]): PlannedItem[] {
  return lines.map((line) => {
    const depth = (line.length - line.trimStart().length) / 2;
    const text = line.trim();
    const checked = text.includes('[x]') ? true : text.includes('[ ]') ? false : null;
    return { id: text.replace(/^#|\[.\]/g, ''), depth, listType: text.startsWith('#') ? 'ordered' : 'bullet', checked };
  });
}
const written = (items: readonly PlannedItem[]) => items.map((item) => `${'  '.repeat(item.depth)}${item.listType === 'ordered' ? '#' : ''}${item.id}`);
const drop = (items: PlannedItem[], sourceIds: string[], targetId: string, dropAfter: boolean, level: number): ListDropInput => ({
  items, sourceIds, targetId, dropAfter, pointerX: 40 + level * LIST_INDENT_WIDTH, rootLeft: 40, indentWidth: LIST_INDENT_WIDTH,
});

describe('list drop planning', () => {
  const abc = list('a', 'b', 'c');
  const nested = list('a', '  b', '    c', 'd');
  it.each([
    ['nesting under the previous item', drop(abc, ['c'], 'b', true, 1), 'nested', 1, ['a', 'b', '  c']],
    ['lifting a nested item to the top level', drop(nested, ['c'], 'b', true, 0), 'lifted', 0, ['a', '  b', 'c', 'd']],
    ['moving an item with its children', drop(nested, ['b'], 'd', true, 0), 'lifted', 0, ['a', 'd', 'b', '  c']],
    ['a level deeper than a parent allows', drop(abc, ['c'], 'a', true, 3), 'nested', 1, ['a', '  c', 'b']],
    ['to the start', drop(abc, ['c'], 'a', false, 0), 'same-level', 0, ['c', 'a', 'b']],
    ['a child and its parent move once', drop(nested, ['b', 'c'], 'd', true, 0), 'lifted', 0, ['a', 'd', 'b', '  c']],
    ['roots of different depths', drop(list('a', '  b', 'c', 'd'), ['b', 'c'], 'd', true, 0), 'same-level', 0, ['a', 'd', 'b', 'c']],
    ['taking the target type at its depth', drop(list('a', '  #b', '  #c', 'd'), ['d'], 'c', true, 1), 'nested', 1, ['a', '  #b', '  #c', '  #d']],
  ])('%s', (_name, input, cue, depth, expected) => {
    const plan = planListDrop(input);
    expect(plan.ok && [plan.cue, plan.depth, written(plan.plannedItems)]).toEqual([cue, depth, expected]);
  });

  it('keeps task states and names the moved roots', () => {
    const plan = planListDrop(drop(list('a[ ]', 'b[x]', 'c[ ]'), ['b'], 'c', true, 0));
    expect(plan.ok && [plan.sourceRootIds, plan.plannedItems.map((item) => item.checked)]).toEqual([['b'], [false, false, true]]);
  });

  it.each([
    ['the same list again', drop(abc, ['b'], 'a', true, 0), 'no-op'],
    ['an item onto its own child', drop(nested, ['b'], 'c', true, 2), 'target-inside-source'],
    ['an unknown target', drop(abc, ['a'], 'x', true, 0), 'invalid-target'],
    ['an unknown source', drop(abc, ['x'], 'a', true, 0), 'invalid-source'],
    ['no sources', drop(abc, [], 'a', true, 0), 'invalid-source'],
    ['a pointer at NaN', { ...drop(abc, ['c'], 'a', true, 0), pointerX: Number.NaN }, 'invalid-geometry'],
    ['an indent of 0', { ...drop(abc, ['c'], 'a', true, 0), indentWidth: 0 }, 'invalid-geometry'],
    ['a first item at depth 1', drop(list('  a', 'b'), ['b'], 'a', true, 0), 'invalid-items'],
    ['a jump of two levels', drop(list('a', '    b'), ['b'], 'a', true, 0), 'invalid-items'],
    ['a repeated id', drop(list('a', 'a'), ['a'], 'a', true, 0), 'invalid-items'],
    ['no items', drop([], ['a'], 'a', true, 0), 'invalid-items'],
  ])('refuses %s', (_name, input, reason) => {
    expect(planListDrop(input)).toEqual({ ok: false, reason });
  });
});

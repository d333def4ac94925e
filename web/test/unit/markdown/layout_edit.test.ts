// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { buildLayout, EMPTY_LAYOUT_BLOCK, type LayoutBlock, type LayoutModel } from '../../../src/markdown/layout_columns.ts';
import { moveLayoutBlocks, parseLayoutBlockKey, rotateLayout, setLayoutColumnCount, setLayoutWidthPreset } from '../../../src/markdown/layout_edit.ts';

const block = (text: string): LayoutBlock => ({ kind: 'paragraph', html: `<p>${text}</p>` });
const layout = (columns: string[][], widths?: number[]): LayoutModel => buildLayout(columns.map((texts) => texts.map(block)), widths)!;
const texts = (model: LayoutModel | null | undefined) => model?.columns.map((column) => column.blocks.map((entry) => (entry === EMPTY_LAYOUT_BLOCK || entry.html === '<p></p>' ? '∅' : entry.html.slice(3, -4))));

describe('layout column count', () => {
  it('refuses the count the layout already has', () => {
    expect(setLayoutColumnCount(layout([['A'], ['B']]), 2)).toBeNull();
  });
  it('redistributes blocks in reading order with equal widths', () => {
    const three = setLayoutColumnCount(layout([['A', 'B', 'C'], ['D', 'E']], [6000, 4000]), 3);
    expect(texts(three)).toEqual([['A', 'B'], ['C', 'D'], ['E']]);
    expect(three?.widths).toEqual([3334, 3333, 3333]);
  });
  it('gives a column without blocks the empty block', () => {
    expect(texts(setLayoutColumnCount(layout([['A'], ['B']]), 3))).toEqual([['A'], ['B'], ['∅']]);
  });
});

describe('layout widths and rotation', () => {
  it.each([
    ['left-wide on 3 columns', layout([['A'], ['B'], ['C']]), 'left-wide', [5000, 2500, 2500]],
    ['right-wide on 2 columns', layout([['A'], ['B']]), 'right-wide', [4000, 6000]],
    ['equal on custom 3 columns', layout([['A'], ['B'], ['C']], [5000, 2500, 2500]), 'equal', [3334, 3333, 3333]],
    ['equal when already equal', layout([['A'], ['B']]), 'equal', null],
  ] as const)('%s', (_name, model, preset, widths) => {
    expect(setLayoutWidthPreset(model, preset)?.widths ?? null).toEqual(widths);
  });
  it('rotates columns together with their widths', () => {
    const next = rotateLayout(layout([['A'], ['B']], [6000, 4000]), 'next');
    expect([texts(next), next?.widths]).toEqual([[['B'], ['A']], [4000, 6000]]);
    const previous = rotateLayout(layout([['A'], ['B'], ['C']], [5000, 2500, 2500]), 'previous');
    expect([texts(previous), previous?.widths]).toEqual([[['C'], ['A'], ['B']], [2500, 5000, 2500]]);
  });
});

describe('moving layout blocks', () => {
  const ref = (columnIndex: number, blockIndex: number) => ({ columnIndex, blockIndex });
  it.each([
    ['the only block of a column leaves the empty block', [['A'], ['B']], [ref(0, 0)], ref(1, 1), [['∅'], ['B', 'A']], [ref(1, 1)]],
    ['into a column holding only the empty block replaces it', [['A', 'B'], []], [ref(0, 1)], ref(1, 1), [['A'], ['B']], [ref(1, 0)]],
    ['down within a column counts the sources above', [['A', 'B', 'C'], ['D']], [ref(0, 0)], ref(0, 3), [['B', 'C', 'A'], ['D']], [ref(0, 2)]],
    ['several sources keep reading order', [['A', 'B'], ['C', 'D']], [ref(1, 1), ref(0, 0)], ref(1, 0), [['B'], ['A', 'D', 'C']], [ref(1, 0), ref(1, 1)]],
  ])('%s', (_name, columns, sources, destination, expected, moved) => {
    const result = moveLayoutBlocks(layout(columns), sources, destination);
    expect(texts(result?.model)).toEqual(expected);
    expect(result?.moved).toEqual(moved);
  });
  it.each([
    ['dropping back on its own place', [ref(0, 1)], ref(0, 1)],
    ['dropping just below itself', [ref(0, 1)], ref(0, 2)],
    ['an unknown source', [ref(0, 5)], ref(1, 0)],
    ['a source given twice', [ref(0, 0), ref(0, 0)], ref(1, 0)],
    ['an unknown column', [ref(0, 0)], ref(4, 0)],
    ['an index past the column end', [ref(0, 0)], ref(1, 2)],
    ['no sources', [], ref(1, 0)],
  ])('refuses %s', (_name, sources, destination) => {
    expect(moveLayoutBlocks(layout([['A', 'B'], ['C']]), sources, destination)).toBeNull();
  });
});

describe('layout block keys', () => {
  it.each([
    ['0:3', { columnIndex: 0, blockIndex: 3 }],
    ['12:0', { columnIndex: 12, blockIndex: 0 }],
    ['01:2', null],
    ['1:', null],
    ['-1:0', null],
  ])('%s', (key, expected) => {
    expect(parseLayoutBlockKey(key)).toEqual(expected);
  });
});

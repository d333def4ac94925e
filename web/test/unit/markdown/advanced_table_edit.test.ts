// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import type { AdvancedTableCell, AdvancedTableModel } from '../../../src/markdown/advanced_table.ts';
import {
  canMergeTableCells, cellFacts, editTableCellBlocks, mergeTableCells, resizeAdvancedColumns, selectionRectangle, setTableCellBackground, splitTableCell,
  type CellAddress,
} from '../../../src/markdown/advanced_table_edit.ts';
import { layoutColumnPixels, pixelsToUnits } from '../../../src/markdown/width_apportion.ts';
import { equalWidths } from '../../../src/markdown/width_rules.ts';

// A cell written as "text", "text:bg" or "text/colspan x rowspan".
function cell(spec: string): AdvancedTableCell {
  const [, text, background, colspan = '1', rowspan = '1'] = /^([^:/]*)(?::([^/]+))?(?:\/(\d+)x(\d+))?$/.exec(spec)!;
  return {
    colspan: Number(colspan),
    rowspan: Number(rowspan),
    ...(background ? { background } : {}),
    blocks: [{ kind: 'paragraph', html: `<p>${text}</p>` }],
  };
}
const table = (head: string[][], body: string[][]): AdvancedTableModel => ({
  version: 1,
  widths: equalWidths(head[0]!.reduce((sum, spec) => sum + cell(spec).colspan, 0)),
  head: head.map((row) => ({ cells: row.map(cell) })),
  body: body.map((row) => ({ cells: row.map(cell) })),
});
const at = (row: number, column: number, section: 'head' | 'body' = 'body'): CellAddress => ({ section, row, column });
const texts = (model: AdvancedTableModel | null, section: 'head' | 'body' = 'body') =>
  model?.[section].map((row) => row.cells.map((entry) => `${entry.blocks.map((block) => block.html.slice(3, -4) || '∅').join('+')}${entry.colspan * entry.rowspan > 1 ? `/${entry.colspan}x${entry.rowspan}` : ''}`));

const grid3 = table([['h1', 'h2', 'h3']], [['a', 'b', 'c'], ['d', 'e', 'f'], ['g', 'h', 'i']]);
const withMerged = table([['h1', 'h2', 'h3']], [['a/2x2', 'c'], ['f'], ['g', 'h', 'i']]);

describe('cell selection', () => {
  it('is the rectangle between anchor and focus in one section', () => {
    expect(selectionRectangle(at(2, 1), at(1, 2))).toEqual([at(1, 1), at(1, 2), at(2, 1), at(2, 2)]);
  });
  it('is only the focus across head and body', () => {
    expect(selectionRectangle(at(0, 0, 'head'), at(1, 1))).toEqual([at(1, 1)]);
  });
});

describe('merge check', () => {
  it.each([
    ['a 2 × 2 rectangle', grid3, selectionRectangle(at(0, 0), at(1, 1)), 'ok'],
    ['a rectangle holding a whole merged cell', withMerged, selectionRectangle(at(0, 0), at(1, 2)), 'ok'],
    ['no addresses', grid3, [], 'empty-selection'],
    ['addresses in head and body', grid3, [at(0, 0, 'head'), at(0, 0)], 'cross-section'],
    ['an address past the grid', grid3, [at(0, 0), at(0, 3)], 'invalid-selection'],
    ['an L-shaped set', grid3, [at(0, 0), at(1, 0), at(1, 1)], 'non-rectangular'],
    ['a rectangle cutting a merged cell', withMerged, [at(1, 1), at(1, 2)], 'partial-span'],
    ['one cell', grid3, [at(1, 1)], 'single-cell'],
    ['every slot of one merged cell', withMerged, selectionRectangle(at(0, 0), at(1, 1)), 'single-cell'],
    ['a duplicated single address', grid3, [at(1, 1), at(1, 1)], 'single-cell'],
  ])('%s', (_name, model, selection, expected) => {
    const check = canMergeTableCells(model, selection);
    expect(check.ok ? 'ok' : check.reason).toBe(expected);
  });
  it('answers invalid-model for a broken grid', () => {
    const broken = { ...grid3, body: [{ cells: [cell('a')] }] };
    expect(canMergeTableCells(broken, [at(0, 0)])).toEqual({ ok: false, reason: 'invalid-model' });
  });
});

describe('merging', () => {
  it('joins blocks in reading order at the top-left corner', () => {
    expect(texts(mergeTableCells(grid3, selectionRectangle(at(0, 1), at(1, 2))))).toEqual([['a', 'b+c+e+f/2x2'], ['d'], ['g', 'h', 'i']]);
  });
  it.each([
    ['equal backgrounds are kept', ['a:red', 'b:red'], 'red'],
    ['different backgrounds are cleared', ['a:red', 'b:blue'], undefined],
    ['a background and none is cleared', ['a:red', 'b'], undefined],
  ])('%s', (_name, row, background) => {
    const merged = mergeTableCells(table([['x', 'y']], [row]), [at(0, 0), at(0, 1)]);
    expect(merged?.body[0]!.cells[0]!.background).toBe(background);
    expect(merged?.body[0]!.cells).toHaveLength(1);
  });
  it('refuses a merge that would leave a row without cells', () => {
    expect(mergeTableCells(table([['x', 'y']], [['a', 'b'], ['c', 'd']]), selectionRectangle(at(0, 0), at(1, 1)))).toBeNull();
  });
});

describe('splitting', () => {
  it('turns a 2 × 2 cell into four, the old blocks top-left', () => {
    const split = splitTableCell(table([['h1', 'h2', 'h3']], [['a:red/2x2', 'c'], ['f'], ['g', 'h', 'i']]), at(1, 1));
    expect(texts(split)).toEqual([['a', '∅', 'c'], ['∅', '∅', 'f'], ['g', 'h', 'i']]);
    expect(split?.body.slice(0, 2).flatMap((row) => row.cells.slice(0, 2).map((entry) => entry.background))).toEqual(['red', 'red', 'red', 'red']);
  });
  it.each([
    ['a single-slot cell', at(0, 0)],
    ['an address past the grid', at(5, 0)],
  ])('refuses %s', (_name, address) => {
    expect(splitTableCell(grid3, address)).toBeNull();
  });
});

describe('cell backgrounds', () => {
  it('colours every distinct covering cell once', () => {
    const coloured = setTableCellBackground(withMerged, [at(0, 0), at(1, 1), at(0, 2)], 'blue');
    expect(coloured?.body[0]!.cells.map((entry) => entry.background)).toEqual(['blue', 'blue']);
    expect(coloured?.body[1]!.cells[0]!.background).toBeUndefined();
  });
  it('clears with null', () => {
    expect(setTableCellBackground(table([['x']], [['a:red']]), [at(0, 0)], null)?.body[0]!.cells[0]).not.toHaveProperty('background');
  });
  it.each([
    ['the background every cell already has', table([['x', 'y']], [['a:red', 'b:red']]), 'red'],
    ['clearing cells without background', grid3, null],
    ['a token outside the palette', grid3, 'teal'],
  ])('changes nothing for %s', (_name, model, token) => {
    expect(setTableCellBackground(model, [at(0, 0), at(0, 1)], token)).toBeNull();
  });
});

describe('cell blocks', () => {
  const code = { kind: 'code', html: '<pre><code>x</code></pre>' };
  it.each([
    ['insert at the end', { type: 'insert', index: 1, block: code }, ['<p>a</p>', code.html]],
    ['replace the first', { type: 'replace', index: 0, block: code }, [code.html]],
  ] as const)('%s', (_name, change, expected) => {
    expect(editTableCellBlocks(grid3, at(0, 0), change)?.body[0]!.cells[0]!.blocks.map((block) => block.html)).toEqual(expected);
  });
  it('moves a block within the cell', () => {
    const twoBlocks = mergeTableCells(grid3, [at(0, 0), at(0, 1)])!;
    expect(texts(editTableCellBlocks(twoBlocks, at(0, 1), { type: 'move', from: 1, to: 0 }))![0]).toEqual(['b+a/2x1', 'c']);
  });
  it.each([
    ['an insert past the end', { type: 'insert', index: 2, block: code }],
    ['a replace of a missing block', { type: 'replace', index: 1, block: code }],
    ['a move onto itself', { type: 'move', from: 0, to: 0 }],
    ['a block that fails the model check', { type: 'insert', index: 0, block: { kind: 'paragraph', html: '<script></script>' } }],
  ] as const)('refuses %s', (_name, change) => {
    expect(editTableCellBlocks(grid3, at(0, 0), change)).toBeNull();
  });
});

describe('column widths', () => {
  it.each([
    ['grows the left column', [5000, 5000], 0, 250.9, [5250, 4750]],
    ['keeps one unit on the right', [5000, 5000], 0, 20000, [9999, 1]],
    ['keeps one unit on the left', [5000, 5000], 0, -20000, [1, 9999]],
    ['changes only the pair', [3334, 3333, 3333], 1, -333, [3334, 3000, 3666]],
  ])('%s', (_name, widths, boundary, delta, expected) => {
    const model = { ...table([widths.map(() => 'h')], [widths.map(() => 'b')]), widths };
    expect(resizeAdvancedColumns(model, boundary, delta)?.widths).toEqual(expected);
  });
  it.each([
    ['no movement', 0, 0.4],
    ['the last boundary', 1, 10],
  ])('refuses %s', (_name, boundary, delta) => {
    expect(resizeAdvancedColumns(table([['x', 'y']], [['a', 'b']]), boundary, delta)).toBeNull();
  });

  it.each([
    ['equal pixels', [100, 100, 100], [3334, 3333, 3333]],
    ['ties to the lower index', [1, 1, 1, 1, 1, 1], [1667, 1667, 1667, 1667, 1666, 1666]],
    ['a sliver takes a unit from the widest', [100000, 1], [9999, 1]],
    ['no widths', [], null],
    ['a zero width', [100, 0], null],
    ['101 columns', new Array(101).fill(10), null],
  ])('pixels to units: %s', (_name, pixels, units) => {
    expect(pixelsToUnits(pixels)).toEqual(units);
  });

  it.each([
    ['a narrow view overflows', [5000, 5000], 150, { pixels: [96, 96], tableWidth: 192, overflowing: true }],
    ['a wide view shares its extra width', [6000, 4000], 492, { pixels: [276, 216], tableWidth: 492, overflowing: false }],
    ['remaining pixels go to the largest fractions', [3334, 3333, 3333], 290, { pixels: [97, 97, 96], tableWidth: 290, overflowing: false }],
  ])('column pixels: %s', (_name, widths, view, expected) => {
    expect(layoutColumnPixels(widths, view)).toEqual(expected);
  });
});

describe('clicked cell facts', () => {
  it('reads split, background and blocks through a merged slot', () => {
    expect(cellFacts(table([['h1', 'h2']], [['a:red/2x1']]), at(0, 1))).toEqual({ canSplit: true, background: 'red', blocks: [{ kind: 'paragraph', html: '<p>a</p>' }] });
  });
});

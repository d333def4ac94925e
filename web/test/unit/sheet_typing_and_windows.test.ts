import { describe, expect, test } from 'vitest';
import { rowWindows } from '../../src/views/sheet/row_windows';
import { typedCellValue } from '../../src/views/sheet/typed_cell_value';

describe('typed text becomes a number only when nothing is lost', () => {
  test.each([
    ['1,234', { kind: 'n', value: 1234 }],
    ['-12.5', { kind: 'n', value: -12.5 }],
    ['+7', { kind: 'n', value: 7 }],
    ['0', { kind: 'n', value: 0 }],
    ['0.25', { kind: 'n', value: 0.25 }],
    ['1.5e3', { kind: 'n', value: 1500 }],
    [' 42 ', { kind: 'n', value: 42 }],
    ['123456789012345', { kind: 'n', value: 123456789012345 }],
    ['12 apples', { kind: 's', value: '12 apples' }],
    ['0012', { kind: 's', value: '0012' }],
    ['110101199003071234', { kind: 's', value: '110101199003071234' }],
    ['1234567890123456', { kind: 's', value: '1234567890123456' }],
    ['0x1A', { kind: 's', value: '0x1A' }],
    ['', { kind: 's', value: '' }],
    ['  ', { kind: 's', value: '  ' }],
    ['.5', { kind: 's', value: '.5' }],
    ['1e999', { kind: 's', value: '1e999' }],
    ['Infinity', { kind: 's', value: 'Infinity' }],
  ])('%j', (text, expected) => {
    expect(typedCellValue(text)).toEqual(expected);
  });
});

describe('row windows', () => {
  test.each([
    ['2,500 rows give three windows', 2_500, false, [[0, 1_000], [1_000, 2_000], [2_000, 2_500]]],
    ['exactly 1,000 rows give one', 1_000, false, [[0, 1_000]]],
    ['a sheet with drawings is whole', 5_000, true, [[0, 5_000]]],
    ['an empty sheet has one empty window', 0, false, [[0, 0]]],
  ])('%s', (_, rows, drawings, expected) => {
    expect(rowWindows(rows, drawings).map((w) => [w.start, w.end])).toEqual(expected);
  });
});

import { expect, test } from 'vitest';
import { parseAddress } from '../../src/views/sheet/fidelity/cell_address';

test.each([
  ['A1', { row: 0, col: 0 }],
  ['b2', { row: 1, col: 1 }],
  ['$C$3', { row: 2, col: 2 }],
  ['$d4', { row: 3, col: 3 }],
  ['E$5', { row: 4, col: 4 }],
  ['  AA10 ', { row: 9, col: 26 }],
  ['XFD1048576', { row: 1_048_575, col: 16_383 }],
  ['A0001', { row: 0, col: 0 }],
  ['XFE1', null],
  ['A1048577', null],
  ['A0', null],
  ['AAAA1', null],
  ['A12345678', null],
  ['1A', null],
  ['A', null],
  ['7', null],
  ['', null],
  ['$', null],
  ['$$A1', null],
  ['A$$1', null],
  ['A1:B2', null],
  ['A-1', null],
  ['A1.5', null],
  ['@1', null],
  ['[1', null],
  ['É1', null],
  ['!ref', null],
  ['__proto__', null],
  ['A１', null],
])('%j', (text, point) => {
  expect(parseAddress(text)).toEqual(point);
});

import { describe, expect, test } from 'vitest';
import { AutoNumberCounter, formatAutoNumber } from '../../../../src/views/pptx/repairs/auto_numbers';

test('startAt 5 on level 2, then level 1 continues its count and level 2 starts over', () => {
  const counter = new AutoNumberCounter();
  const paragraphs: Array<[number, number?]> = [[0], [0], [1, 5], [1, 5], [0], [1, 5], [2], [0, 9]];
  expect(paragraphs.map(([level, startAt]) => counter.next(level, startAt))).toEqual([1, 2, 5, 6, 3, 5, 1, 4]);
});

test.each([0, 32_768, 2.5, -3])('a startAt of %s counts from 1', (startAt) => {
  expect(new AutoNumberCounter().next(0, startAt)).toBe(1);
});

describe('formats', () => {
  test.each([
    ['alphaLcPeriod', 1, 'a.'],
    ['alphaLcPeriod', 26, 'z.'],
    ['alphaLcPeriod', 27, 'aa.'],
    ['alphaLcParenR', 28, 'ab)'],
    ['alphaUcParenBoth', 702, '(ZZ)'],
    ['alphaUcParenBoth', 703, '(AAA)'],
    ['romanLcPeriod', 4, 'iv.'],
    ['romanUcPeriod', 3999, 'MMMCMXCIX.'],
    ['romanUcPeriod', 4000, null],
    ['arabicParenR', 12, '12)'],
    ['arabicPeriod', 3, '3.'],
    ['arabicPlain', 7, '7'],
    ['circleNumDbPlain', 1, '①'],
    ['circleNumDbPlain', 20, '⑳'],
    ['circleNumDbPlain', 21, '21'],
    ['ea1ChsPeriod', 1, null],
    ['arabicDbPeriod', 1, null],
  ])('%s %i -> %s', (type, n, text) => expect(formatAutoNumber(type, n)).toBe(text));
});

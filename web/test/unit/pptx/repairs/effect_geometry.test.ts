import { describe, expect, test } from 'vitest';
import { angleDegrees, emuLength, number4, outerShadowFilter } from '../../../../src/views/pptx/repairs/effect_repairs';

const EMU = 12_700;
const shadow = { blurRad: String(4 * EMU), dist: String(10 * EMU), dir: String(45 * 60_000) };

describe('outer shadows', () => {
  test.each([
    ['a 45 degree shadow on an unturned shape', shadow, 0, 'drop-shadow(7.0711px 7.0711px 4px red)'],
    ['a 45 degree shadow on a 30 degree shape is drawn at 15 degrees', shadow, 30, 'drop-shadow(9.6593px 2.5882px 4px red)'],
    ['with rotWithShape "1" it turns with the shape', { ...shadow, rotWithShape: '1' }, 30, 'drop-shadow(7.0711px 7.0711px 4px red)'],
    ['straight down', { ...shadow, dir: '5400000' }, 0, 'drop-shadow(0px 10px 4px red)'],
    ['scaled', { ...shadow, sx: '90000' }, 0, null],
    ['skewed', { ...shadow, kx: '600000' }, 0, null],
    ['without a distance', { blurRad: shadow.blurRad, dir: shadow.dir }, 0, null],
    ['a negative blur', { ...shadow, blurRad: '-5' }, 0, null],
    ['a distance beyond 10,000 px', { ...shadow, dist: String(10_001 * EMU) }, 0, null],
    ['a direction of 21,600,001', { ...shadow, dir: '21600001' }, 0, null],
  ])('%s', (_, input, rotation, filter) => expect(outerShadowFilter(input, 'red', rotation)).toBe(filter));
});

test.each([
  [1.23456789, '1.2346'],
  [0.00004, '0'],
  [-0.00004, '0'],
  [-2.5, '-2.5'],
  [1e-7, '0'],
])('%d is written %s', (value, text) => expect(number4(value)).toBe(text));

test.each([
  ['12700', undefined, 1],
  [undefined, 0, 0],
  [undefined, undefined, null],
  ['-1', undefined, null],
  ['1e9', undefined, null],
  ['', undefined, null],
  ['abc', undefined, null],
])('EMU length %s (default %s) is %s px', (text, fallback, px) => expect(emuLength(text, fallback)).toBe(px));

test.each([
  ['0', 0],
  ['2700000', 45],
  ['21600000', 360],
  ['21600001', null],
  ['-60000', null],
])('angle %s is %s degrees', (text, degrees) => expect(angleDegrees(text)).toBe(degrees));

import { describe, expect, test } from 'vitest';
import { outerShadowFilter } from '../../../../src/views/pptx/repairs/effect_repairs';
import { readReflection } from '../../../../src/views/pptx/repairs/reflection_layer';
import { angleDegrees, emuLength, number4 } from '../../../../src/views/pptx/repairs/effect_units';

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

describe('reflections', () => {
  test.each([
    ['the defaults mirror nothing and sit at the bottom', {}, { origin: 'center bottom', sx: 1, sy: 1, fadeAngle: 180, startAlpha: 1, endAlpha: 0, endPosition: 1 }],
    ['ctr scales about the centre', { algn: 'ctr', sy: '-100000' }, { origin: 'center center', sy: -1 }],
    ['tl and br', { algn: 'tl' }, { origin: 'left top' }],
    ['r', { algn: 'r' }, { origin: 'right center' }],
    ['a distance straight down', { dist: String(10 * EMU), dir: '5400000' }, { dx: expect.closeTo(0, 6), dy: 10 }],
    ['percentages written as N%', { stA: '50%', endPos: '40%' }, { startAlpha: 0.5, endPosition: 0.4 }],
  ])('%s', (_, attrs, expected) => expect(readReflection({ attrs })).toMatchObject(expected));

  test.each([
    ['an unknown alignment', { algn: 'middle' }],
    ['a start after the end', { stPos: '70000', endPos: '50000' }],
    ['an alpha above 100 %', { stA: '120000' }],
    ['a scale beyond 100 times', { sx: '10000001' }],
    ['a skew of 90 degrees', { kx: '5400000' }],
    ['a direction of 21,600,001', { dir: '21600001' }],
    ['a negative blur', { blurRad: '-1' }],
  ])('%s is not drawn', (_, attrs) => expect(readReflection({ attrs })).toBeNull());
});

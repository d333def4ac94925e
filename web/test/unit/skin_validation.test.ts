import { describe, expect, test } from 'vitest';
import { darkFormOfCustom, accentColours } from '../../src/settings/accents';
import { contrastRatio, mix } from '../../src/settings/colour';
import { validateSkin } from '../../src/settings/validate_skin';

const light = { base: '#e0e5ec', accent: '#0066ff' };
const dark = { base: '#2b2e33', accent: '#4d88ff' };
const good = { name: 'Paper', light, dark };

describe('contrast as WCAG 2 defines it', () => {
  test.each([
    ['#000000', '#ffffff', 21],
    ['#ffffff', '#ffffff', 1],
    // the lightest grey that passes 4.5:1 on white, and the next one that fails
    ['#767676', '#ffffff', 4.54],
    ['#777777', '#ffffff', 4.48],
    ['#ffffff', '#0000ff', 8.59],
    ['#ff0000', '#ffffff', 4],
  ])('%s against %s', (a, b, ratio) => {
    expect(contrastRatio(a, b)).toBeCloseTo(ratio, 2);
    expect(contrastRatio(b, a)).toBeCloseTo(ratio, 2);
  });
});

test.each([
  ['#0066ff', '#4791ff'],
  ['#000000', '#474747'],
  ['#ffffff', '#ffffff'],
])('a custom accent %s shows as %s in the dark theme', (custom, darkForm) => {
  expect(darkFormOfCustom(custom)).toBe(darkForm);
  expect(accentColours('custom', custom)).toEqual({ light: custom, dark: darkForm });
});

test('an unknown accent counts as blue', () => {
  expect(accentColours('plum', '#123456')).toEqual({ light: '#0066ff', dark: '#4d88ff' });
});

describe('validateSkin refuses with its exact texts', () => {
  test.each<[string, unknown, string[]]>([
    ['an array', [good], ['皮肤必须是一个 JSON 对象']],
    ['null', null, ['皮肤必须是一个 JSON 对象']],
    ['a text', 'dark please', ['皮肤必须是一个 JSON 对象']],
    [
      'unknown keys at the top and inside a palette',
      { ...good, font: 'serif', light: { ...light, glow: '#ffffff' } },
      ['不认识的字段 "font"（只能写 name / light / dark / radius / depth）', 'light 里不认识的字段 "glow"（只能写 base / shadow / highlight / accent）'],
    ],
    ['an empty name', { ...good, name: '   ' }, ['name 要 1–24 个字，不能带 < > 或控制字符']],
    ['a name with markup', { ...good, name: '<b>x</b>' }, ['name 要 1–24 个字，不能带 < > 或控制字符']],
    ['a name with a control character', { ...good, name: 'a\u0007b' }, ['name 要 1–24 个字，不能带 < > 或控制字符']],
    ['a name of 25 characters', { ...good, name: 'x'.repeat(25) }, ['name 要 1–24 个字，不能带 < > 或控制字符']],
    ['a radius out of range', { ...good, radius: 41 }, ['radius 要是 0–40 之间的数字']],
    ['a radius that is text', { ...good, radius: '12' }, ['radius 要是 0–40 之间的数字']],
    ['a depth out of range', { ...good, depth: -0.1 }, ['depth 要是 0–2 之间的数字']],
    ['a depth that is not finite', { ...good, depth: Number.POSITIVE_INFINITY }, ['depth 要是 0–2 之间的数字']],
    ['a missing palette', { name: 'x', light }, ['缺少 dark（亮色和暗色各要一套：{ base, accent, shadow?, highlight? }）']],
    ['a palette that is a list', { name: 'x', light: [], dark }, ['缺少 light（亮色和暗色各要一套：{ base, accent, shadow?, highlight? }）']],
    [
      'bad colours',
      { ...good, light: { base: '#e0e5e', accent: 'blue' }, dark: { ...dark, shadow: 'rgb(0,0,0)' } },
      ['light.base 要写成 #RRGGBB', 'light.accent 要写成 #RRGGBB', 'dark.shadow 要写成 #RRGGBB'],
    ],
    [
      'a middle-grey light base',
      { ...good, light: { base: '#777777', accent: '#000000' } },
      ['light.base #777777 和正文字 #2b2b2b 的对比度只有 3.1，至少要 4.5（亮色底要更亮）'],
    ],
    [
      'a light dark base',
      { ...good, dark: { base: '#808080', accent: '#000000' } },
      ['dark.base #808080 和正文字 #c9c9c9 的对比度只有 2.3，至少要 4.5（暗色底要更暗）'],
    ],
    [
      'an accent too close to its base',
      { ...good, light: { base: '#ffffff', accent: '#eeeeee' } },
      ['light.accent #eeeeee 和底色的对比度只有 1.1，至少要 3'],
    ],
    [
      'a shadow lighter than the base and a highlight darker than it',
      { ...good, light: { ...light, shadow: '#ffffff', highlight: '#a3b1c6' } },
      ['light.shadow 要比 base 暗', 'light.highlight 不能比 base 暗'],
    ],
  ])('%s', (_, skin, errors) => {
    expect(validateSkin(skin)).toEqual({ ok: false, errors });
  });
});

test('a skin without shadow or highlight gets the derived ones, lower-cased colours, and the defaults', () => {
  const result = validateSkin({ name: '  Paper  ', light: { base: '#E0E5EC', accent: '#0066FF' }, dark });
  expect(result).toEqual({
    ok: true,
    skin: {
      name: 'Paper',
      light: { base: '#e0e5ec', accent: '#0066ff', shadow: mix('#e0e5ec', '#000000', 0.25), highlight: '#ffffff' },
      dark: { base: '#2b2e33', accent: '#4d88ff', shadow: mix('#2b2e33', '#000000', 0.32), highlight: mix('#2b2e33', '#ffffff', 0.07) },
      radius: 26,
      depth: 1,
    },
  });
  // 25 % toward black: 0xe0 * 0.75 = 168 = 0xa8
  expect(mix('#e0e5ec', '#000000', 0.25)).toBe('#a8acb1');
});

test.each([
  [12.4, 0.512, 12, 0.5],
  [12.5, 1.98, 13, 2],
  [0, 0, 0, 0],
  [40, 2, 40, 2],
  [7, 0.3333, 7, 0.35],
])('radius %d and depth %d are kept as %d and %d', (radius, depth, keptRadius, keptDepth) => {
  const result = validateSkin({ ...good, radius, depth });
  expect(result.ok && [result.skin.radius, result.skin.depth]).toEqual([keptRadius, keptDepth]);
});

test.each(['Ünïcode ☕️', '\u200fמראה', '🌙🌙🌙🌙🌙🌙🌙🌙🌙🌙🌙🌙🌙🌙🌙🌙🌙🌙🌙🌙🌙🌙🌙🌙', '"quoted" & amp'])(
  'the name %s passes as typed',
  (name) => {
    const result = validateSkin({ ...good, name });
    expect(result.ok && result.skin.name).toBe(name.trim());
  },
);

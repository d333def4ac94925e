import { describe, expect, test } from 'vitest';
import { cssColour, presetColourName, resolveColour, type ColourContext, type Rgba } from '../../../../src/views/pptx/repairs/colour_model';
import type { ModelElement } from '../../../../src/views/pptx/repairs/model_xml';

// Model elements as pptx-preview parses them: attributes with a running document order.
let order = 0;
const el = (attrs: Record<string, string>, children: Record<string, ModelElement | ModelElement[]> = {}): ModelElement => ({ attrs: { ...attrs, order: order++ }, ...children });
const fill = (name: string, attrs: Record<string, string>, ...transforms: Array<[string, string?]>): ModelElement => {
  const colour = el(attrs);
  for (const [transform, val] of transforms) {
    const item = el(val === undefined ? {} : { val });
    const existing = colour[transform];
    if (Array.isArray(existing)) existing.push(item);
    else colour[transform] = existing ? [existing, item] : item;
  }
  return { attrs: { order: order++ }, [name]: colour };
};

const CSS_NAMES: Record<string, [number, number, number]> = { darkblue: [0, 0, 139], lightgray: [211, 211, 211], windowtext: [0, 0, 0] };
const THEME: Record<string, ModelElement> = {
  accent1: fill('a:srgbClr', { val: '4472C4' }),
  dk1: fill('a:sysClr', { val: 'windowText', lastClr: '101010' }),
  // A theme whose entries name each other never settles.
  loopA: fill('a:schemeClr', { val: 'loopB' }),
  loopB: fill('a:schemeClr', { val: 'loopA' }),
};

const context = (placeholder: Rgba | null = null): ColourContext => ({
  scheme: (name) => THEME[name] ?? null,
  placeholder: () => placeholder,
  namedColour: (name) => CSS_NAMES[name] ?? null,
});
const css = (holder: ModelElement, placeholder: Rgba | null = null) => {
  const colour = resolveColour(holder, context(placeholder));
  return colour && cssColour(colour);
};

describe('colours', () => {
  test.each([
    ['accent1 with lumMod 75 % and lumOff 25 %', fill('a:schemeClr', { val: 'accent1' }, ['a:lumMod', '75000'], ['a:lumOff', '25000']), 'rgb(115, 149, 211)'],
    ['the same written as N%', fill('a:schemeClr', { val: 'accent1' }, ['a:lumMod', '75%'], ['a:lumOff', '25%']), 'rgb(115, 149, 211)'],
    ['tint 40 %', fill('a:srgbClr', { val: '4472C4' }, ['a:tint', '40000']), 'rgb(180, 199, 231)'],
    ['shade 50 %', fill('a:srgbClr', { val: '4472C4' }, ['a:shade', '50000']), 'rgb(34, 57, 98)'],
    ['scrgbClr, linear to sRGB', fill('a:scrgbClr', { r: '50000', g: '25000', b: '0' }), 'rgb(188, 137, 0)'],
    ['hslClr', fill('a:hslClr', { hue: '7200000', sat: '100000', lum: '25000' }), 'rgb(0, 128, 0)'],
    ['prstClr dkBlue', fill('a:prstClr', { val: 'dkBlue' }), 'rgb(0, 0, 139)'],
    ['sysClr with its last colour', fill('a:sysClr', { val: 'windowText', lastClr: 'FF8000' }), 'rgb(255, 128, 0)'],
    ['sysClr without one, by name', fill('a:sysClr', { val: 'windowText' }), 'rgb(0, 0, 0)'],
    ['a scheme entry that is a sysClr', fill('a:schemeClr', { val: 'dk1' }), 'rgb(16, 16, 16)'],
    ['alpha', fill('a:srgbClr', { val: 'FF0000' }, ['a:alpha', '50000']), 'rgba(255, 0, 0, 0.5)'],
    ['alphaMod then alphaOff past 1 is clamped', fill('a:srgbClr', { val: 'FF0000' }, ['a:alphaMod', '50000'], ['a:alphaOff', '90000']), 'rgb(255, 0, 0)'],
    ['lumOff past 1 is clamped to white', fill('a:srgbClr', { val: '808080' }, ['a:lumOff', '90000']), 'rgb(255, 255, 255)'],
    ['redMod, greenOff and plain blue', fill('a:srgbClr', { val: '804020' }, ['a:redMod', '50000'], ['a:greenOff', '10000'], ['a:blue', '100000']), 'rgb(64, 90, 255)'],
    ['comp', fill('a:srgbClr', { val: 'FF0000' }, ['a:comp']), 'rgb(0, 255, 255)'],
    ['gray', fill('a:srgbClr', { val: 'FF0000' }, ['a:gray']), 'rgb(76, 76, 76)'],
    ['inv', fill('a:srgbClr', { val: '102030' }, ['a:inv']), 'rgb(239, 223, 207)'],
    ['hueOff 120 degrees', fill('a:srgbClr', { val: 'FF0000' }, ['a:hueOff', '7200000']), 'rgb(0, 255, 0)'],
    ['invGamma then gamma returns the colour', fill('a:srgbClr', { val: '4472C4' }, ['a:invGamma'], ['a:gamma']), 'rgb(68, 114, 196)'],
    // Transforms apply in document order: shade then tint is not tint then shade.
    ['shade then tint', fill('a:srgbClr', { val: '000000' }, ['a:shade', '50000'], ['a:tint', '50000']), 'rgb(128, 128, 128)'],
  ])('%s -> %s', (_, holder, expected) => expect(css(holder)).toBe(expected));

  test('tint then shade, in that order', () => {
    const holder = fill('a:srgbClr', { val: '000000' });
    const colour = holder['a:srgbClr'] as ModelElement;
    colour['a:tint'] = el({ val: '50000' });
    colour['a:shade'] = el({ val: '50000' });
    expect(css(holder)).toBe('rgb(64, 64, 64)');
  });

  test.each([
    ['phClr for text takes the current colour', { r: 0, g: 0.5, b: 1, a: 1 }, 'rgb(0, 128, 255)'],
    ['phClr for effects takes the style colour, with its transforms', { r: 1, g: 1, b: 1, a: 1 }, 'rgba(255, 255, 255, 0.4)'],
  ])('%s', (_, placeholder, expected) => {
    const holder = expected.startsWith('rgba') ? fill('a:schemeClr', { val: 'phClr' }, ['a:alpha', '40000']) : fill('a:schemeClr', { val: 'phClr' });
    expect(css(holder, placeholder)).toBe(expected);
  });

  test.each([
    ['a scheme name met twice', fill('a:schemeClr', { val: 'loopA' })],
    ['an unknown child', fill('a:srgbClr', { val: 'FF0000' }, ['a:lumMod', '50000'], ['a:sparkle', '1'])],
    ['an unknown scheme entry', fill('a:schemeClr', { val: 'accent9' })],
    ['phClr with no placeholder', fill('a:schemeClr', { val: 'phClr' })],
    ['a short hex value', fill('a:srgbClr', { val: 'FFF' })],
    ['an unknown preset', fill('a:prstClr', { val: 'dkSparkle' })],
    ['a hue of 21,600,001', fill('a:hslClr', { hue: '21600001', sat: '100000', lum: '50000' })],
    ['a transform without a value', fill('a:srgbClr', { val: 'FF0000' }, ['a:lumMod'])],
    ['no colour element', { attrs: { order: 0 } }],
  ])('%s gives no colour', (_, holder) => expect(resolveColour(holder, context())).toBeNull());

  test('ten thousand transforms settle without trouble', () => {
    const holder = fill('a:srgbClr', { val: '4472C4' }, ...Array.from({ length: 10_000 }, (_, i): [string, string] => [i % 2 ? 'a:lumMod' : 'a:lumOff', i % 2 ? '99000' : '1000']));
    expect(css(holder)).toMatch(/^rgb\(\d+, \d+, \d+\)$/);
  });

  test.each([
    ['dkBlue', 'darkblue'],
    ['ltGray', 'lightgray'],
    ['medPurple', 'mediumpurple'],
    ['tomato', 'tomato'],
  ])('preset %s is the CSS colour %s', (preset, name) => expect(presetColourName(preset)).toBe(name));
});

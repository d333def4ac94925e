import { describe, expect, test } from 'vitest';
import type { ModelElement } from '../../../../src/views/pptx/repairs/model_xml';
import { readThemeFonts, resolveTypeface, runFontList, scriptOf } from '../../../../src/views/pptx/repairs/run_fonts';

const face = (typeface: string) => ({ attrs: { typeface } });
const theme = readThemeFonts({
  'a:theme': {
    'a:themeElements': {
      'a:fontScheme': {
        'a:majorFont': { 'a:latin': face('Major Latin'), 'a:ea': face(''), 'a:cs': face(''), 'a:font': [{ attrs: { script: 'Hans', typeface: '方正清仿宋 简 Bold' } }, { attrs: { script: 'Jpan', typeface: 'Yu Gothic' } }] },
        'a:minorFont': { 'a:latin': face('Calibri'), 'a:ea': face('Minor EA'), 'a:cs': face('Minor CS') },
      },
    },
  },
});

const props = (fonts: Record<string, string>): ModelElement => Object.fromEntries(Object.entries(fonts).map(([name, typeface]) => [`a:${name}`, face(typeface)]));

describe('theme references', () => {
  test.each([
    ['+mj-lt', 'en-US', 'Hi', 'Major Latin'],
    ['+mn-lt', 'en-US', 'Hi', 'Calibri'],
    ['+mj-cs', 'ar-SA', 'مرحبا', 'Major Latin'],
    ['+mn-cs', 'ar-SA', 'مرحبا', 'Minor CS'],
    ['+mn-ea', 'zh-CN', '汉字', 'Minor EA'],
    // The major East Asian font is empty: the supplemental font of the language's script.
    ['+mj-ea', 'zh-CN', 'abc', '方正清仿宋 简 Bold'],
    ['+mj-ea', 'ja-JP', '漢字', 'Yu Gothic'],
    // Without a telling language, the text decides; kana says Japanese.
    ['+mj-ea', 'en-US', 'かな', 'Yu Gothic'],
    ['+mj-ea', 'ko-KR', '한글', 'Major Latin'],
    ['Plain Face', 'en-US', 'x', 'Plain Face'],
  ])('%s in %s %s -> %s', (typeface, language, text, family) => expect(resolveTypeface(typeface, theme, language, text)).toBe(family));
});

test.each([
  ['zh-TW', '', 'Hant'],
  ['zh-CN', '', 'Hans'],
  ['iw-IL', '', 'Hebr'],
  ['sr-Latn', '', 'Cyrl'],
  ['en-US', '漢字', 'Hans'],
  ['en-US', 'abc', null],
])('the script of %s %s is %s', (language, text, script) => expect(scriptOf(language, text)).toBe(script));

describe('font lists by script', () => {
  test.each([
    ['Latin text takes latin, with its substitute', 'Hello', { latin: 'Calibri', ea: 'SimSun' }, '"Calibri", "DM Sans"'],
    ['East Asian text takes ea', '汉字', { latin: 'Calibri', ea: 'SimSun' }, '"SimSun"'],
    ['mixed text takes both, in order', 'Q3 汉字', { latin: 'Arial', ea: '+mj-ea' }, '"Arial", "DM Sans", "方正清仿宋 简 Bold", "思源宋体 CN Medium"'],
    ['Hebrew takes cs', 'שלום', { latin: 'Arial', cs: 'David' }, '"David"'],
    ['symbols only take sym', '→★', { latin: 'Arial', sym: 'Wingdings' }, '"Wingdings"'],
    ['nothing telling takes all four', '→★', { latin: 'Arial', ea: 'SimSun' }, '"Arial", "DM Sans", "SimSun"'],
    ['a quote in a name is escaped', 'x', { latin: 'Say "Hi"' }, '"Say \\"Hi\\""'],
    ['an unknown reference is kept as a name', 'x', { latin: '+mj-zz' }, '"+mj-zz"'],
  ])('%s', (_, text, fonts, list) => expect(runFontList({ text, properties: props(fonts), language: 'zh-CN', theme })).toBe(list));

  test('East Asian text without an ea typeface takes the model typeface', () => {
    expect(runFontList({ text: '汉字', properties: props({ latin: 'Arial' }), language: 'zh-CN', theme, modelTypeface: 'Model Face' })).toBe('"Model Face"');
  });

  test('no typeface at all gives no list', () => {
    expect(runFontList({ text: 'x', properties: {}, language: 'en-US', theme })).toBeNull();
  });
});

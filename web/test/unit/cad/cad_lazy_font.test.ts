// The render worker's lazily parsed CAD font against the fully parsed one: the characters the
// drawing viewer finds, their outlines, advances, bounds and kerning are the same.
import opentype, { type Font, type Glyph } from 'opentype.js';
import { beforeAll, describe, expect, test } from 'vitest';
import { lazyCadFont } from '../../../src/workers/cad/cad_lazy_font.ts';
import { cadFontBuffer, fullCadFont } from '../cad_pdf/cad_pdf_support.ts';

// The viewer's own listing: every glyph of the set under its `unicode`.
function listed(font: Font): Map<string, Glyph> {
  const glyphs = font.glyphs.glyphs;
  const byChar = new Map<string, Glyph>();
  for (const glyph of Object.values(glyphs)) if (glyph.unicode !== undefined) byChar.set(String.fromCodePoint(glyph.unicode), glyph);
  return byChar;
}

let full: Map<string, Glyph>;
let lazy: Map<string, Glyph>;
let fullFont: Font;
let lazyFont: Font;

beforeAll(async () => {
  fullFont = fullCadFont();
  lazyFont = lazyCadFont(opentype.parse.bind(opentype), cadFontBuffer());
  full = listed(fullFont);
  lazy = listed(lazyFont);
}, 120_000);

test('the same characters are found', () => {
  expect(lazy.size).toBe(full.size);
  expect([...full.keys()].filter((char) => !lazy.has(char))).toEqual([]);
});

describe('a character reads the same outline, advance and bounds', () => {
  test.each([
    ['a Latin capital', 'A'],
    ['a descender', 'g'],
    ['a CJK character that shares its glyph with a radical', '文'],
    ['the radical that shares it', '\u2F42'],
    ['a CJK character', '中'],
    ['a full-width comma', '，'],
  ])('%s', (_name, char) => {
    const [a, b] = [full.get(char)!, lazy.get(char)!];
    expect(b.path.commands).toEqual(a.path.commands);
    expect([b.advanceWidth, b.xMin, b.xMax, b.yMin, b.yMax]).toEqual([a.advanceWidth, a.xMin, a.xMax, a.yMin, a.yMax]);
  });
});

test('a character the font lacks is not listed', () => {
  expect(lazy.has('\u{1F600}')).toBe(full.has('\u{1F600}'));
  expect(lazy.has('\uE000')).toBe(false);
});

test('kerning comes from the font', () => {
  const kerning = (font: Font, pair: string) => font.getKerningValue(font.charToGlyphIndex(pair[0]!), font.charToGlyphIndex(pair[1]!));
  for (const pair of ['AV', 'To', 'LT', '文字']) expect(kerning(lazyFont, pair)).toBe(kerning(fullFont, pair));
});

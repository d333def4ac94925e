/// <reference path="../cad_pdf/dxf_viewer_internals.d.ts" />
// The drawing viewer lists a font's glyphs once, by character, then reads the outlines of the
// characters a drawing uses. A full parse of the 10 MB CJK font builds all 30,000 glyphs first
// and costs seconds on every load; here the tables are read without the glyphs, and each
// character of the font's map gets a stand-in that parses its glyph when the viewer first asks.
// Every code point of the map is listed, so characters that share a glyph (文 and its radical)
// are all found.
import type { Font, Glyph } from 'opentype.js';

type Parse = (buffer: ArrayBuffer, options?: { lowMemory?: boolean }) => Font;

const DELEGATED = ['path', 'advanceWidth', 'xMin', 'xMax', 'yMin', 'yMax'] as const;

function standIn(font: Font, index: number, unicode: number): Glyph {
  const glyph = { unicode, index };
  for (const name of DELEGATED) {
    Object.defineProperty(glyph, name, { get: () => font.glyphs.get(index)[name], enumerable: true });
  }
  return glyph as unknown as Glyph;
}

export function lazyCadFont(parse: Parse, buffer: ArrayBuffer): Font {
  const font = parse(buffer, { lowMemory: true });
  const indexOf = font.tables.cmap.glyphIndexMap;
  const glyphs: Record<string, Glyph> = {};
  for (const [codePoint, index] of Object.entries(indexOf)) glyphs[codePoint] = standIn(font, index, Number(codePoint));
  // kerning, the map and everything else come from the font itself
  return Object.assign(Object.create(font) as Font, {
    glyphs: { glyphs, length: font.glyphs.length, get: (index: number) => font.glyphs.get(index) },
  });
}

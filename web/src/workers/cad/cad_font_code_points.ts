/// <reference path="../cad_pdf/dxf_viewer_internals.d.ts" />
// A glyph that serves several code points (a CJK character and its Kangxi radical, say) is
// listed by opentype.js under its first one only, and dxf-viewer maps characters to glyphs by
// that one: common characters such as 文 would show as missing. Each further code point gets
// an alias entry, so every character the font covers is found.
import type { Font, Glyph } from 'opentype.js';

export function withEveryCodePoint(font: Font): Font {
  const glyphs = font.glyphs.glyphs;
  for (const glyph of Object.values(glyphs)) {
    for (const codePoint of glyph.unicodes ?? []) {
      if (codePoint === glyph.unicode) continue;
      glyphs[`u${codePoint}`] = Object.assign(Object.create(glyph) as Glyph, { unicode: codePoint });
    }
  }
  return font;
}

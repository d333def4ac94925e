// Shared by the CAD PDF tests: the drawings made by ezdxf, the CAD font read from its package,
// and Debian's PDF tools.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import opentype from 'opentype.js';
import type { Font, Glyph } from 'opentype.js';
import { lazyCadFont } from '../../../src/workers/cad/cad_lazy_font.ts';

const here = fileURLToPath(new URL('.', import.meta.url));
const fontPath = fileURLToPath(new URL('../../../node_modules/@expo-google-fonts/noto-sans-sc/400Regular/NotoSansSC_400Regular.ttf', import.meta.url));

export function makePdfDrawings(): string {
  const folder = mkdtempSync(join(tmpdir(), 'cad-pdf-drawings-'));
  execFileSync('/usr/bin/python3', [join(here, 'make_pdf_drawings.py'), folder]);
  return folder;
}

export function cadFontBuffer(): ArrayBuffer {
  const bytes = readFileSync(fontPath);
  return bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
}

let font: Font | null = null;
/** The font as the CAD workers read it: glyphs parsed on first use. */
export async function loadCadFont(): Promise<Font> {
  return (font ??= lazyCadFont(opentype.parse.bind(opentype), cadFontBuffer()));
}

// opentype.js files a glyph under its first code point only; the reference lists the others
// too (文 shares its glyph with a radical), as the lazy font does.
function withEveryCodePoint(full: Font): Font {
  const glyphs = full.glyphs.glyphs;
  for (const glyph of Object.values(glyphs)) {
    for (const codePoint of glyph.unicodes ?? []) {
      if (codePoint === glyph.unicode) continue;
      glyphs[`u${codePoint}`] = Object.assign(Object.create(glyph) as Glyph, { unicode: codePoint });
    }
  }
  return full;
}

/** The whole font parsed at once: the reference the lazy font is checked against. */
export function fullCadFont(): Font {
  return withEveryCodePoint(opentype.parse(cadFontBuffer()));
}

/** Writes the PDF, checks it with qpdf and answers its path. */
export function checkedPdf(folder: string, name: string, pdf: Uint8Array): string {
  const path = join(folder, `${name}.pdf`);
  writeFileSync(path, pdf);
  execFileSync('qpdf', ['--check', path]);
  return path;
}

/** The text of each page, white space removed. */
export const pdfPageTexts = (path: string): string[] =>
  execFileSync('pdftotext', [path, '-'], { encoding: 'utf8' })
    .split('\f')
    .map((t) => t.replace(/\s+/g, ''))
    .filter(Boolean);

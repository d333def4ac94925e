// The PDF 1.7 file of a CAD export: pages of content streams, and the drawing's distinct glyph
// shapes as Type 3 fonts of at most 255 glyphs, each with a ToUnicode map so that the texts
// stay searchable.

import { zlibSync } from 'fflate';
import { pageNumber } from './pdf_numbers.ts';

export interface PdfGlyph {
  /** The character the glyph shows (one code point). */
  char: string;
  /** Outline as PDF path operators in 1/1000 units, ending with a fill. */
  ops: string;
  advance: number;
  bbox: [number, number, number, number];
}

export interface PdfPage {
  width: number;
  height: number;
  /** Content streams, each a few million characters at most. */
  contents: string[];
}

export const GLYPHS_PER_FONT = 255;
const UNICODE_GROUP = 100;
const PRODUCER = 'Tiru';

/** The font that holds glyph number `glyph` (counted from 0) and the glyph's one-byte code there. */
export function glyphCode(glyph: number): { font: number; code: number } {
  return { font: Math.floor(glyph / GLYPHS_PER_FONT), code: (glyph % GLYPHS_PER_FONT) + 1 };
}

export const hexByte = (code: number): string => code.toString(16).toUpperCase().padStart(2, '0');

function utf16Hex(text: string): string {
  let hex = '';
  for (let i = 0; i < text.length; i++) hex += text.charCodeAt(i).toString(16).toUpperCase().padStart(4, '0');
  return hex;
}

class ObjectWriter {
  private chunks: Uint8Array[] = [];
  private size = 0;
  readonly offsets: number[] = [];

  raw(data: string | Uint8Array): void {
    const bytes = typeof data === 'string' ? new TextEncoder().encode(data) : data;
    this.chunks.push(bytes);
    this.size += bytes.length;
  }

  object(number: number, body: string): void {
    this.offsets[number] = this.size;
    this.raw(`${number} 0 obj\n${body}\nendobj\n`);
  }

  stream(number: number, content: string): void {
    const data = zlibSync(new TextEncoder().encode(content), { level: 6 });
    this.offsets[number] = this.size;
    this.raw(`${number} 0 obj\n<< /Length ${data.length} /Filter /FlateDecode >>\nstream\n`);
    this.raw(data);
    this.raw('\nendstream\nendobj\n');
  }

  finish(objectCount: number): Uint8Array {
    const xref = this.size;
    let table = `xref\n0 ${objectCount + 1}\n0000000000 65535 f \n`;
    for (let n = 1; n <= objectCount; n++) table += `${String(this.offsets[n]).padStart(10, '0')} 00000 n \n`;
    this.raw(`${table}trailer\n<< /Size ${objectCount + 1} /Root 1 0 R /Info 3 0 R >>\nstartxref\n${xref}\n%%EOF\n`);
    const out = new Uint8Array(this.size);
    let at = 0;
    for (const chunk of this.chunks) {
      out.set(chunk, at);
      at += chunk.length;
    }
    return out;
  }
}

function toUnicodeMap(glyphs: PdfGlyph[]): string {
  const lines = [
    '/CIDInit /ProcSet findresource begin',
    '12 dict begin',
    'begincmap',
    '/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def',
    '/CMapName /Adobe-Identity-UCS def',
    '/CMapType 2 def',
    '1 begincodespacerange',
    '<00> <FF>',
    'endcodespacerange',
  ];
  for (let first = 0; first < glyphs.length; first += UNICODE_GROUP) {
    const group = glyphs.slice(first, first + UNICODE_GROUP);
    lines.push(`${group.length} beginbfchar`);
    group.forEach((g, i) => lines.push(`<${hexByte(first + i + 1)}> <${utf16Hex(g.char)}>`));
    lines.push('endbfchar');
  }
  lines.push('endcmap', 'CMapName currentdict /CMap defineresource pop', 'end', 'end');
  return lines.join('\n');
}

function fontDictionary(glyphs: PdfGlyph[], firstGlyphObject: number, toUnicode: number): string {
  const box = [0, 0, 0, 0];
  for (const g of glyphs) {
    box[0] = Math.min(box[0]!, g.bbox[0]);
    box[1] = Math.min(box[1]!, g.bbox[1]);
    box[2] = Math.max(box[2]!, g.bbox[2]);
    box[3] = Math.max(box[3]!, g.bbox[3]);
  }
  const names = glyphs.map((_g, i) => `/g${i + 1}`);
  const procs = names.map((name, i) => `${name} ${firstGlyphObject + i} 0 R`).join(' ');
  return (
    `<< /Type /Font /Subtype /Type3 /FontBBox [${box.join(' ')}] /FontMatrix [0.001 0 0 0.001 0 0]` +
    ` /CharProcs << ${procs} >> /Encoding << /Type /Encoding /Differences [1 ${names.join(' ')}] >>` +
    ` /FirstChar 1 /LastChar ${glyphs.length} /Widths [${glyphs.map((g) => g.advance).join(' ')}]` +
    ` /Resources << >> /ToUnicode ${toUnicode} 0 R >>`
  );
}

export function writePdfFile(pages: PdfPage[], glyphs: PdfGlyph[], title: string): Uint8Array {
  const w = new ObjectWriter();
  w.raw('%PDF-1.7\n%');
  w.raw(new Uint8Array([0xe2, 0xe3, 0xcf, 0xd3, 0x0a]));
  const fonts: PdfGlyph[][] = [];
  for (let i = 0; i < glyphs.length; i += GLYPHS_PER_FONT) fonts.push(glyphs.slice(i, i + GLYPHS_PER_FONT));

  const firstPage = 4;
  let next = firstPage + pages.length;
  const contentObjects = pages.map((page) => page.contents.map(() => next++));
  // per font: its glyph streams, then its ToUnicode map, then the font itself
  const fontObjects = fonts.map((font) => {
    const firstGlyph = next;
    next += font.length;
    return { firstGlyph, toUnicode: next++, font: next++ };
  });
  const objectCount = next - 1;

  const pageNumbers = pages.map((_p, i) => `${firstPage + i} 0 R`);
  w.object(1, '<< /Type /Catalog /Pages 2 0 R >>');
  w.object(2, `<< /Type /Pages /Kids [${pageNumbers.join(' ')}] /Count ${pages.length} >>`);
  const info = [`/Producer <FEFF${utf16Hex(PRODUCER)}>`];
  if (title) info.push(`/Title <FEFF${utf16Hex(title)}>`);
  w.object(3, `<< ${info.join(' ')} >>`);
  const fontResources = fonts.length
    ? ` /Resources << /Font << ${fontObjects.map((f, i) => `/T${i} ${f.font} 0 R`).join(' ')} >> >>`
    : '';
  pages.forEach((page, i) => {
    const contents = contentObjects[i]!.map((n) => `${n} 0 R`).join(' ');
    w.object(
      firstPage + i,
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${pageNumber(page.width)} ${pageNumber(page.height)}]${fontResources} /Contents [${contents}] >>`,
    );
  });
  pages.forEach((page, i) => page.contents.forEach((content, j) => w.stream(contentObjects[i]![j]!, content)));
  fonts.forEach((font, i) => {
    const objects = fontObjects[i]!;
    font.forEach((g, j) => w.stream(objects.firstGlyph + j, `${g.advance} 0 ${g.bbox.join(' ')} d1\n${g.ops}`));
    w.stream(objects.toUnicode, toUnicodeMap(font));
    w.object(objects.font, fontDictionary(font, objects.firstGlyph, objects.toUnicode));
  });
  return w.finish(objectCount);
}

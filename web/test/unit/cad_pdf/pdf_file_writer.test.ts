import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, test, vi } from 'vitest';
import { fineNumber, pageNumber } from '../../../src/workers/cad_pdf/pdf_numbers.ts';
import { glyphCode, hexByte, writePdfFile, type PdfGlyph, type PdfPage } from '../../../src/workers/cad_pdf/pdf_file_writer.ts';

// Debian's PDF tools (or a cold module graph) run for each case: slow on a loaded machine.
vi.setConfig({ testTimeout: 60_000 });

const folder = mkdtempSync(join(tmpdir(), 'cad-pdf-'));
const SQUARE = '50 0 m 550 0 l 550 700 l 50 700 l h f';

function glyphsOf(text: string): PdfGlyph[] {
  return [...text].map((char) => ({ char, ops: SQUARE, advance: 600, bbox: [50, 0, 550, 700] }));
}

/** One line of glyphs at 12 pt, left to right, from (x, y). */
function showLine(glyphs: number[], x: number, y: number): string {
  const ops = ['BT', '0 0 0 rg'];
  let font = -1;
  glyphs.forEach((glyph, i) => {
    const { font: f, code } = glyphCode(glyph);
    if (f !== font) ops.push(`/T${(font = f)} 1 Tf`);
    ops.push(`12 0 0 12 ${pageNumber(x + i * 7.2)} ${pageNumber(y)} Tm`, `<${hexByte(code)}> Tj`);
  });
  ops.push('ET');
  return ops.join('\n');
}

function tool(name: string, ...args: string[]): string {
  return execFileSync(name, args, { encoding: 'utf8' });
}

function written(name: string, pages: PdfPage[], glyphs: PdfGlyph[], title = 'Drawing'): { path: string; bytes: Uint8Array } {
  const bytes = writePdfFile(pages, glyphs, title);
  const path = join(folder, `${name}.pdf`);
  writeFileSync(path, bytes);
  return { path, bytes };
}

describe('the PDF file', () => {
  const text = '图纸 A-1 ∅60 ±0.5° 😀';
  const glyphs = glyphsOf([...new Set(text)].join(''));
  const indexOf = (ch: string) => glyphs.findIndex((g) => g.char === ch);
  const line = [...text].map(indexOf);
  const pages: PdfPage[] = [
    { width: 1190.55, height: 841.89, contents: ['1 J 1 j 0.25 w', showLine(line, 40, 700) + '\n0 0 1 RG 40 40 m 400 40 l S'] },
    { width: 841.89, height: 1190.55, contents: [showLine(line.slice(0, 2), 40, 1000)] },
  ];
  const { path, bytes } = written('two-pages', pages, glyphs);

  test('passes qpdf --check', () => {
    expect(tool('qpdf', '--check', path)).toContain('No syntax or stream encoding errors');
  });

  test('gives back every text through the ToUnicode maps, Chinese and astral characters included', () => {
    const pagesText = tool('pdftotext', '-layout', path, '-').split('\f');
    expect(pagesText[0]!.replace(/\s+/g, '')).toBe(text.replace(/\s+/g, ''));
    expect(pagesText[1]!.trim()).toBe('图纸');
  });

  test('lists its fonts as Type 3 and its producer and title', () => {
    expect(tool('pdffonts', path)).toMatch(/Type 3/);
    const info = tool('pdfinfo', path);
    expect(info).toMatch(/Producer:\s+Tiru/);
    expect(info).toMatch(/Title:\s+Drawing/);
    expect(info).toMatch(/Pages:\s+2/);
  });

  test('every xref offset points at its object', () => {
    const latin = Buffer.from(bytes).toString('latin1');
    const xref = latin.lastIndexOf('\nxref\n') + 1;
    const table = latin.slice(xref);
    const entries = [...table.matchAll(/^(\d{10}) 00000 n $/gm)].map((m) => Number(m[1]));
    expect(entries.length).toBeGreaterThan(5);
    entries.forEach((offset, i) => expect(latin.startsWith(`${i + 1} 0 obj\n`, offset)).toBe(true));
    expect(latin.slice(latin.lastIndexOf('startxref\n') + 10)).toBe(`${xref}\n%%EOF\n`);
    expect(latin.startsWith('%PDF-1.7\n%\u00e2\u00e3\u00cf\u00d3\n')).toBe(true);
  });

  test('renders a page that is not blank', () => {
    execFileSync('pdftoppm', ['-r', '20', '-f', '1', '-l', '1', '-gray', path, join(folder, 'page')]);
    const pgm = readFileSync(join(folder, 'page-1.pgm'));
    // P5 header: magic, width, height, maximum, then one byte per pixel
    const [, width, height] = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(pgm.toString('latin1', 0, 40))!.map(Number);
    const pixels = pgm.subarray(pgm.length - width! * height!);
    expect(pixels.filter((v) => v < 128).length).toBeGreaterThan(20);
  });
});

test('300 distinct glyphs make Type 3 fonts of 255 and 45 glyphs', () => {
  const chars = Array.from({ length: 300 }, (_v, i) => String.fromCodePoint(0x4e00 + i));
  const glyphs = glyphsOf(chars.join(''));
  const all = chars.map((_c, i) => i);
  const contents = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9].map((row) => showLine(all.slice(row * 30, row * 30 + 30), 20, 800 - row * 20));
  const { path, bytes } = written('300-glyphs', [{ width: 595.28, height: 841.89, contents }], glyphs, '');
  const latin = Buffer.from(bytes).toString('latin1');
  expect([...latin.matchAll(/\/LastChar (\d+)/g)].map((m) => Number(m[1]))).toEqual([255, 45]);
  expect(latin).not.toContain('/Title');
  expect(tool('qpdf', '--check', path)).toContain('No syntax or stream encoding errors');
  expect(tool('pdftotext', path, '-').replace(/\s+/g, '')).toBe(chars.join(''));
});

test.each([
  [0.004, '0', '0.004'],
  [-0.004, '0', '-0.004'],
  [-0.000001, '0', '0'],
  [12.345678, '12.35', '12.34568'],
  [100, '100', '100'],
  [-1.5, '-1.5', '-1.5'],
])('%d is written %s in page units and %s in fine units', (value, page, fine) => {
  expect(pageNumber(value)).toBe(page);
  expect(fineNumber(value)).toBe(fine);
});

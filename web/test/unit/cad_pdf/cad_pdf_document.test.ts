import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, test, vi } from 'vitest';
import { buildCadPdf, type PdfOptions } from '../../../src/workers/cad_pdf/cad_pdf_document.ts';
import { DisplayList } from '../../../src/workers/cad_pdf/display_list.ts';
import { outlineLoops } from '../../../src/workers/cad_pdf/fill_outline.ts';

// Debian's PDF tools (or a cold module graph) run for each case: slow on a loaded machine.
vi.setConfig({ testTimeout: 60_000 });

const folder = mkdtempSync(join(tmpdir(), 'cad-pdf-doc-'));
const SQUARE = '50 0 m 550 0 l 550 700 l 50 700 l h f';
const options = (more: Partial<PdfOptions> = {}): PdfOptions => ({ paper: 'A3', mono: false, range: { kind: 'sheets' }, title: 't', ...more });

function frame(list: DisplayList, x: number, y: number, w = 420, h = 297) {
  list.addStroke([x, y, x + w, y, x + w, y + h, x, y + h], true, 0);
}

/** A glyph of `char` 10 units high at (x, y). */
function glyph(list: DisplayList, char: string, x: number, y: number, colour = 0) {
  let index = list.glyphs.findIndex((g) => g.char === char);
  if (index < 0) index = list.glyphs.push({ char, ops: SQUARE, advance: 600, bbox: [50, 0, 550, 700] }) - 1;
  list.addGlyph(index, [0.01, 0, 0, 0.01, x, y], colour);
}

function saved(name: string, pdf: Uint8Array): { path: string; content: string } {
  const path = join(folder, `${name}.pdf`);
  writeFileSync(path, pdf);
  execFileSync('qpdf', ['--check', path]);
  execFileSync('qpdf', ['--qdf', '--object-streams=disable', path, `${path}.qdf`]);
  return { path, content: readFileSync(`${path}.qdf`, 'latin1') };
}

const pageTexts = (path: string) =>
  execFileSync('pdftotext', [path, '-'], { encoding: 'utf8' })
    .split('\f')
    .map((t) => t.replace(/\s+/g, ''))
    .filter(Boolean);

describe('pages', () => {
  test('two A3 frames side by side with 95 % of the content inside: two pages, left first', () => {
    const list = new DisplayList();
    frame(list, 430, 0);
    frame(list, 0, 0);
    for (let i = 0; i < 45; i++) glyph(list, 'R', 450 + i * 5, 100);
    for (let i = 0; i < 46; i++) glyph(list, 'L', 20 + i * 5, 100);
    for (let i = 0; i < 4; i++) list.addStroke([0, 400 + i, 10, 400 + i], false, 0);
    const { pdf, pages } = buildCadPdf(list, options());
    expect(pages).toBe(2);
    expect(pageTexts(saved('frames', pdf).path)).toEqual(['L'.repeat(46), 'R'.repeat(45)]);
  });

  test('a large legend outside the frames: one page of the whole drawing', () => {
    const list = new DisplayList();
    frame(list, 0, 0);
    frame(list, 430, 0);
    for (let i = 0; i < 30; i++) glyph(list, 'A', 20 + i * 5, 100);
    for (let i = 0; i < 10; i++) glyph(list, 'B', 20 + i * 5, 400);
    expect(buildCadPdf(list, options()).pages).toBe(1);
  });

  test('the visible area is one page holding only what meets it', () => {
    const list = new DisplayList();
    glyph(list, 'A', 0, 0);
    glyph(list, 'B', 1000, 1000);
    const { pdf, pages } = buildCadPdf(list, options({ range: { kind: 'view', bounds: { minX: -10, minY: -10, maxX: 50, maxY: 50 } } }));
    expect(pages).toBe(1);
    expect(pageTexts(saved('view', pdf).path)).toEqual(['A']);
  });

  test('an empty drawing fails with cadEmpty', () => {
    expect(() => buildCadPdf(new DisplayList(), options())).toThrow('cadEmpty');
  });
});

describe('content', () => {
  test('colours, and mono turns every colour black', () => {
    const list = new DisplayList();
    list.addStroke([0, 0, 100, 50], false, 0xff0000);
    glyph(list, 'x', 10, 10, 0x00ff00);
    const colourful = saved('colour', buildCadPdf(list, options()).pdf).content;
    expect(colourful).toContain('1 0 0 RG');
    expect(colourful).toContain('0 1 0 rg');
    const mono = saved('mono', buildCadPdf(list, options({ mono: true })).pdf).content;
    const colours = [...mono.matchAll(/^(.*) (rg|RG)$/gm)].map((m) => m[1]);
    expect(colours.length).toBeGreaterThan(0);
    expect(new Set(colours)).toEqual(new Set(['0 0 0']));
  });

  test('an annulus hatch is one even-odd fill of two loops; an unchainable fill is triangles filled and stroked', () => {
    const list = new DisplayList();
    const ring = (r: number) => [0, 0, r, 0, r, r, 0, r].map((v) => v + (10 - r) / 2);
    const [outer, inner] = [ring(10), ring(4)];
    const at = (l: number[], k: number) => [l[(2 * k) % 8]!, l[(2 * k + 1) % 8]!];
    const triangles = [0, 1, 2, 3].flatMap((k) => [...at(outer!, k), ...at(outer!, k + 1), ...at(inner!, k + 1), ...at(outer!, k), ...at(inner!, k + 1), ...at(inner!, k)]);
    list.addFill(outlineLoops(triangles)!, true, 0);
    const bowtie = [20, 0, 21, 0, 21, 1, 20, 0, 19, 0, 19, -1];
    expect(outlineLoops(bowtie)).toBeNull();
    list.addFill([bowtie.slice(0, 6), bowtie.slice(6)], false, 0);
    const content = saved('fills', buildCadPdf(list, options({ range: { kind: 'whole' } })).pdf).content;
    const fills = content.split('\n').filter((line) => / (f\*|B)$/.test(line));
    expect(fills).toHaveLength(2);
    expect(fills[0]!.endsWith(' f*')).toBe(true);
    expect(fills[0]!.match(/ h/g)).toHaveLength(2);
    expect(fills[1]!.endsWith(' B')).toBe(true);
  });

  test('numbers are rounded and a negative zero is written 0', () => {
    const list = new DisplayList();
    list.addStroke([-1e-9, 0, 100.123456, 50], false, 0);
    list.addPoint(50, 25, 0);
    const content = saved('numbers', buildCadPdf(list, options({ range: { kind: 'whole' } })).pdf).content;
    const numbers = content.split('\n').filter((l) => / (S|f|re W n)$/.test(l)).join(' ').match(/-?\d+\.\d+/g) ?? [];
    expect(numbers.every((n) => n.split('.')[1]!.length <= 2)).toBe(true);
    expect(content).not.toMatch(/(^| )-0( |$)/m);
    expect(content).toMatch(/ 1\.2 1\.2 re f$/m);
  });
});

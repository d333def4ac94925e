import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeAll, describe, expect, test, vi } from 'vitest';
import { answerCadPdf, buildScene, type CadPdfRequestMessage } from '../../../src/workers/cad_pdf/cad_pdf_request.ts';
import { OP_FILL, OP_GLYPH, OP_STROKE, type DisplayList } from '../../../src/workers/cad_pdf/display_list.ts';
import { checkedPdf, loadCadFont, makePdfDrawings, pdfPageTexts } from './cad_pdf_support.ts';

// The CAD font is parsed once (10 MB) and Debian's PDF tools run for each case.
vi.setConfig({ testTimeout: 120_000 });

let folder: string;
beforeAll(() => {
  folder = makePdfDrawings();
});

const drawing = (name: string) => new Uint8Array(readFileSync(join(folder, `${name}.dxf`)));
const sceneOf = (name: string, hidden: string[] = []) => buildScene(drawing(name), loadCadFont, hidden);

async function exported(name: string, more: Partial<CadPdfRequestMessage> = {}, bytes = drawing(name)) {
  const { message } = await answerCadPdf({ op: 'pdf', dxf: bytes, fontUrl: '', paper: 'A3', range: { kind: 'sheets' }, ...more }, loadCadFont);
  return message as { pdf?: ArrayBuffer; pages?: number; error?: string };
}

function strokes(list: DisplayList): number[][] {
  const out: number[][] = [];
  for (let i = 0; i < list.opCount; i++) {
    const { kind, a, b } = list.op(i);
    if (kind === OP_STROKE) out.push(Array.from(list.points.data.subarray(2 * a, 2 * (a + b))));
  }
  return out;
}

const opsOf = (list: DisplayList, kind: number) => Array.from({ length: list.opCount }, (_v, i) => list.op(i)).filter((op) => op.kind === kind);

describe('pages of ezdxf drawings', () => {
  test.each([
    ['frames', 'sheets', ['LEFTSHEET', 'RIGHTSHEET']],
    ['frames', 'whole', ['LEFTSHEETRIGHTSHEET']],
    ['legend', 'sheets', 1],
  ] as const)('%s by %s', async (name, range, expected) => {
    const answer = await exported(name, { range: { kind: range } });
    const texts = pdfPageTexts(checkedPdf(folder, `${name}-${range}`, new Uint8Array(answer.pdf!)));
    if (typeof expected === 'number') expect(answer.pages).toBe(expected);
    else {
      expect(answer.pages).toBe(expected.length);
      expect(texts).toEqual(expected);
    }
  });

  test('the first page renders with the drawing on it', async () => {
    const path = checkedPdf(folder, 'frames-render', new Uint8Array((await exported('frames')).pdf!));
    const pgm = execFileSync('pdftoppm', ['-gray', '-r', '20', '-f', '1', '-l', '1', path]);
    // header "P5\nW H\n255\n", then one byte per pixel
    const header = pgm.subarray(0, 20).toString('latin1').split(/\s+/);
    const pixels = pgm.subarray(pgm.length - Number(header[1]) * Number(header[2]));
    expect(pixels.filter((v) => v < 128).length).toBeGreaterThan(50);
  });
});

describe('drawing content', () => {
  test('an annulus hatch is one even-odd fill of two loops', async () => {
    const fills = opsOf((await sceneOf('hatches')).list, OP_FILL);
    expect(fills).toHaveLength(1);
    expect(fills[0]).toMatchObject({ b: 2, flag: 1, colour: 0xff0000 });
  });

  test('a white line is black, a green one stays green', async () => {
    const list = (await sceneOf('hatches')).list;
    const colours = opsOf(list, OP_STROKE).map((op) => op.colour);
    expect(colours).toEqual(expect.arrayContaining([0, 0x00ff00]));
    expect(colours).not.toContain(0xffffff);
  });

  test('a hidden layer is left out', async () => {
    const shown = (await sceneOf('gbk_r2000')).list;
    const hidden = (await sceneOf('gbk_r2000', ['0'])).list;
    expect(shown.opCount).toBeGreaterThan(0);
    expect(hidden.opCount).toBe(0);
  });

  test('a self-inserting block draws once; a chain of 40 inserts draws 32 deep', async () => {
    const lines = strokes((await sceneOf('blocks')).list);
    expect(lines.filter((p) => p[0] === 0 && p[2] === 10)).toHaveLength(1);
    expect(lines.filter((p) => p[0] === 20)).toHaveLength(0);
    expect(lines.filter((p) => p[0] === 100 && p[2] === 101)).toHaveLength(32);
  });

  test('a rotated, scaled block text takes the insert colour and gets a box around the insert point', async () => {
    const scene = await sceneOf('blocks');
    const glyphs = opsOf(scene.list, OP_GLYPH);
    expect(glyphs.length).toBeGreaterThan(0);
    expect(new Set(glyphs.map((g) => g.colour))).toEqual(new Set([0x0000ff]));
    const boxes = Object.values(scene.boxes);
    expect(boxes).toHaveLength(1);
    const [minX, minY, maxX, maxY] = boxes[0]!;
    // rotated by 90°: the text runs up from the insert point, 2 × 2 high
    expect(minX).toBeGreaterThan(294);
    expect(maxX).toBeLessThanOrEqual(300.5);
    expect(minY).toBeGreaterThanOrEqual(299.5);
    expect(maxY - minY).toBeGreaterThan(maxX - minX);
  });
});

describe('texts', () => {
  test('300 distinct characters: two Type 3 fonts, every character searchable', async () => {
    const path = checkedPdf(folder, 'glyphs300', new Uint8Array((await exported('glyphs300')).pdf!));
    const fonts = execFileSync('pdffonts', [path], { encoding: 'utf8' }).split('\n').filter((l) => /Type 3/.test(l));
    expect(fonts).toHaveLength(2);
    const text = pdfPageTexts(path).join('');
    for (let i = 0; i < 300; i++) expect(text).toContain(String.fromCharCode(0x4e00 + i));
  });

  test('an R2000 drawing in ANSI_936 exports its Chinese text', async () => {
    const path = checkedPdf(folder, 'gbk', new Uint8Array((await exported('gbk_r2000')).pdf!));
    expect(pdfPageTexts(path)).toEqual(['中文标注']);
  });

  test('the text boxes answer each text by its handle', async () => {
    const { message } = await answerCadPdf({ op: 'boxes', dxf: drawing('frames'), fontUrl: '' }, loadCadFont);
    const boxes = (message as { boxes: Record<string, number[]> }).boxes;
    expect(Object.keys(boxes)).toHaveLength(2);
    for (const key of Object.keys(boxes)) expect(key).toMatch(/^[1-9A-F][0-9A-F]*$/);
    const lefts = Object.values(boxes).map((b) => b[0]!).sort((a, b) => a - b);
    expect(lefts[0]).toBeCloseTo(20, 0);
    expect(lefts[1]).toBeCloseTo(520, 0);
  });
});

describe('bad input', () => {
  test.each([
    ['an empty drawing', 'empty', (error: string) => expect(error).toBe('cadEmpty')],
    ['a truncated drawing', 'truncated', (error: string) => expect(error).not.toMatch(/^(cadEmpty)?$/)],
  ])('%s fails with a clear text', async (_what, name, check) => {
    const bytes = name === 'truncated' ? drawing('frames').subarray(0, 9000) : drawing(name);
    const answer = await exported(name, {}, bytes);
    expect(answer.pdf).toBeUndefined();
    check(answer.error!);
  });

  test('characters the font lacks export as the stub glyph, searchable as U+FFFD', async () => {
    const scene = await sceneOf('missing');
    expect(scene.list.glyphs.map((g) => g.char)).toEqual(['\uFFFD']);
    expect(opsOf(scene.list, OP_GLYPH)).toHaveLength(2);
  });
});

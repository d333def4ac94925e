import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { unzipSync, zipSync } from 'fflate';
import { describe, expect, test } from 'vitest';
import { analyseWorkbook } from '../../src/views/sheet/fidelity/analyse_workbook';
import type { ChartDrawing, ImageDrawing, ShapeDrawing } from '../../src/views/sheet/fidelity/fidelity_model';

// A workbook as a real producer writes it (Debian's python3-xlsxwriter), plus an unused picture.
const PYTHON = '/usr/bin/python3';
const WRITER = fileURLToPath(new URL('../support/xlsxwriter_workbook.py', import.meta.url));

function writtenWorkbook(): Uint8Array | null {
  const folder = mkdtempSync(join(tmpdir(), 'tiru-xlsxwriter-'));
  try {
    execFileSync(PYTHON, [WRITER, join(folder, 'book.xlsx'), join(folder, 'red.png')], { stdio: 'pipe' });
    const members = unzipSync(readFileSync(join(folder, 'book.xlsx')));
    members['xl/media/image9.png'] = members['xl/media/image1.png']!;
    return zipSync(members);
  } catch {
    return null;
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

const bytes = writtenWorkbook();

describe.skipIf(!bytes)('a workbook written by xlsxwriter', () => {
  const model = bytes ? analyseWorkbook(bytes) : null;
  const data = model?.sheets.Data;

  test('sheets, visibility, the active sheet, panes, tab colour, widths and heights', () => {
    expect(Object.entries(model!.sheets).map(([name, sheet]) => [name, sheet.visibility])).toEqual([
      ['Data', 'visible'],
      ['Hidden', 'hidden'],
    ]);
    expect(model!.activeSheetName).toBe('Data');
    expect(data).toMatchObject({ freeze: { topRows: 1, leftCols: 2 }, tabColor: '#00B050', rows: { 5: { heightPx: 40 } } });
    expect(data!.columns.find((column) => column.min === 1)!.widthPx).toBeCloseTo(20.7109375 * 7.45, 3);
  });

  test('formats, conditional formats, the table, the filter and the validation', () => {
    const cells = data!.cells;
    expect(cells.A1!.baseCss).toContain('font-weight:600');
    expect(cells.A1!.baseCss).toContain('background:#FFC7CE');
    expect(cells.A1!.baseCss).toContain('color:#9C0006');
    expect(cells.A1!.contentCss).toBe('display:inline-block;transform:rotate(-45deg)');
    expect([cells.B2, cells.C2, cells.D2].map((cell) => cell!.conditionalCss)).toEqual(Array(3).fill('background:#FFEB84'));
    expect([cells.A3!.conditionalCss, cells.B3?.conditionalCss ?? '']).toEqual(['background:#C6EFCE', '']);
    // Accent 3 of the theme xlsxwriter writes.
    expect(cells.F10!.tableCss).toBe('font-weight:600;background:#9BBB59;color:#FFFFFF');
    expect(cells.D1!.classes).toContain('has-filter');
    expect(cells.C5).toMatchObject({ classes: ['has-validation'], title: 'Validation: "yes,no"' });
  });

  test('one picture placed twice and read once, the unused one unplaced, the text box and the chart', () => {
    const drawings = data!.drawings;
    const images = drawings.filter((drawing): drawing is ImageDrawing => drawing.kind === 'image');
    expect(images.map((image) => image.mediaPath)).toEqual(['xl/media/image1.png', 'xl/media/image1.png']);
    expect(images[1]!.bytes).toBe(images[0]!.bytes);
    expect(model!.unplacedImages.map((image) => image.id)).toEqual(['unplaced:xl/media/image9.png']);
    const shape = drawings.find((drawing): drawing is ShapeDrawing => drawing.kind === 'shape');
    expect(shape).toMatchObject({ text: 'Hello', fill: '#FFFF00', height: 64 });
    // 128 px at the writer's 64 px per column are two default columns here.
    expect(shape!.width).toBeCloseTo(2 * 8.43 * 7.45, 6);
    const chart = drawings.find((drawing): drawing is ChartDrawing => drawing.kind === 'chart');
    expect(chart!.chart).toEqual({ type: 'column', title: 'Quarters', series: [{ name: 'Sales', categories: ['Q1', 'Q2'], values: [3, 5], color: '#112233' }] });
  });
});


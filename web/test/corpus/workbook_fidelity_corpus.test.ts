import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, describe, expect, test } from 'vitest';
import { analyseWorkbook } from '../../src/views/sheet/fidelity/analyse_workbook';
import { PX_PER_WIDTH_UNIT } from '../../src/views/sheet/fidelity/sheet_layout';
import { npmWorkbooks } from '../support/npm_workbooks';

// Workbooks published in npm packages, read by the analysis and by Debian's python3-openpyxl.
const PYTHON = '/usr/bin/python3';
const READER = fileURLToPath(new URL('../support/openpyxl_reading.py', import.meta.url));
const ENCRYPTED = 'workbook is encrypted or not an OOXML package';

interface SheetReading {
  freeze: [number, number];
  columns: [number, number][];
  cells: Record<string, { bold: boolean; fill: string | null }>;
}
type Reading = { error: string } | { sheets: Record<string, SheetReading> };

const { files, release } = npmWorkbooks();
afterAll(release);
const readings: Record<string, Reading> = files.length ? JSON.parse(execFileSync(PYTHON, [READER, ...files], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] })) : {};

describe.skipIf(files.length === 0)('workbooks of npm packages', () => {
  test.each(files.map((path) => [relative(join(path, '../../..'), path), path]))('%s', (_name, path) => {
    const bytes = new Uint8Array(readFileSync(path));
    const reading = readings[path]!;
    if (bytes[0] === 0xd0) {
      expect(() => analyseWorkbook(bytes)).toThrow(ENCRYPTED);
      return;
    }
    const model = analyseWorkbook(bytes);
    // openpyxl cannot open every file these packages wrote; the analysis must still give a model.
    if ('error' in reading) {
      expect(Object.keys(model.sheets).length).toBeGreaterThan(0);
      return;
    }
    for (const [name, sheet] of Object.entries(reading.sheets)) {
      const ours = model.sheets[name]!;
      expect([ours.freeze.topRows, ours.freeze.leftCols]).toEqual(sheet.freeze);
      for (const [min, width] of sheet.columns) {
        expect(ours.columns.find((column) => column.min === min)?.widthPx).toBeCloseTo(width * PX_PER_WIDTH_UNIT, 3);
      }
      for (const [address, cell] of Object.entries(sheet.cells)) {
        const css = ours.cells[address]?.baseCss ?? '';
        if (cell.bold) expect(css).toContain('font-weight:600');
        if (cell.fill) expect(css).toContain(`background:${cell.fill}`);
      }
    }
  });
});

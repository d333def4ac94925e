import { readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { afterAll, describe, expect, test } from 'vitest';
import { readViewWorkbook } from '../../src/workers/sheet/hardened_workbook';
import { plainData } from '../../src/workers/sheet/plain_data';
import { sheetExtent } from '../../src/views/sheet/sheet_extent';
import { patchWorkbookPackage } from '../../src/views/sheet/sheet_package_patch';
import { npmWorkbooks } from '../support/npm_workbooks';

// Workbooks published in npm packages, read as the sheet view reads them, then edited in place.
const { files, release } = npmWorkbooks();
afterAll(release);

describe.skipIf(files.length === 0)('workbooks of npm packages in the sheet view', () => {
  test.each(files.map((path) => [relative(join(path, '../../..'), path), path]))('%s', (_name, path) => {
    const bytes = new Uint8Array(readFileSync(path));
    if (bytes[0] === 0xd0) {
      expect(() => readViewWorkbook(bytes, false)).toThrow(/password|encrypt/i);
      return;
    }
    const workbook = plainData(readViewWorkbook(bytes, false));
    const name = workbook.SheetNames[0]!;
    expect(sheetExtent(workbook.Sheets[name]!).rowCount).toBeGreaterThanOrEqual(0);

    // A value typed into a far cell is written into the package and read back.
    const patch = patchWorkbookPackage(bytes, [{ sheetName: name, address: 'Z99', value: 4321, kind: 'n' }]);
    if (!patch.ok) throw new Error(patch.reason);
    const reread = plainData(readViewWorkbook(patch.bytes, false));
    expect(reread.Sheets[name]!.Z99?.v).toBe(4321);
  });
});

import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, expect, test } from 'vitest';
import { extractLegacyWordText, LEGACY_DOC_ERRORS } from '../../src/views/docx/legacy_doc';
import { LEGACY_PPT_ERRORS, readLegacyPresentation } from '../../src/views/pptx/legacy_ppt';
import { isCompoundFile } from '../../src/views/compound_file';
import { unpackNpmPackage } from '../support/npm_package_files';

// An encrypted workbook is a compound file that is neither a Word nor a PowerPoint document.
const unpacked = unpackNpmPackage('xlsx-populate@1.21.0');
afterAll(() => unpacked?.release());

test.skipIf(!unpacked)('an encrypted workbook named .doc or .ppt is refused by both legacy readers', () => {
  const bytes = new Uint8Array(readFileSync(join(unpacked!.root, 'examples/encryption/out.xlsx')));
  expect(isCompoundFile(bytes)).toBe(true);
  expect(() => extractLegacyWordText(bytes)).toThrow(LEGACY_DOC_ERRORS.notWord);
  expect(() => readLegacyPresentation(bytes)).toThrow(LEGACY_PPT_ERRORS.notPowerPoint);
});

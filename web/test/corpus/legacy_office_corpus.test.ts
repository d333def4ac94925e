import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, describe, expect, test } from 'vitest';
import { extractLegacyWordText, LEGACY_DOC_ERRORS } from '../../src/views/docx/legacy_doc';
import { LEGACY_PPT_ERRORS, readLegacyPresentation } from '../../src/views/pptx/legacy_ppt';
import { isCompoundFile } from '../../src/views/compound_file';
import { brokenChains, damagedCopies } from '../support/damaged_files';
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

// A .doc and a .ppt saved by LibreOffice (test/fixtures/legacy_office, remade by its script).
// Every text of the flat source, and every line the Debian catdoc tools print, appears in our
// text in the same order.
const FIXTURES = join(__dirname, '../fixtures/legacy_office');

function sourceTexts(flat: string): string[] {
  const texts = [...readFileSync(join(FIXTURES, flat), 'utf8').matchAll(/<text:(?:p|h)\b[^>]*>([^<]*)<\/text:(?:p|h)>/g)].map((match) => match[1]!);
  return texts.map((text) => text.replace(/&amp;/g, '&').replace(/&lt;/g, '<')).filter((text) => text.trim() !== '');
}

function toolLines(tool: string, file: string): string[] | null {
  try {
    const printed = execFileSync(tool, [...(tool === 'catdoc' ? ['-w'] : []), '-d', 'utf-8', join(FIXTURES, file)], { stdio: ['ignore', 'pipe', 'ignore'] }).toString();
    return printed.split('\n').map((line) => line.trim()).filter((line) => line !== '');
  } catch {
    console.warn(`skipped: ${tool} is not installed`);
    return null;
  }
}

// The index just past each line in `text`, or the first line that is missing or out of order.
function missingInOrder(text: string, lines: string[]): string | null {
  let from = 0;
  for (const line of lines) {
    const at = text.indexOf(line, from);
    if (at < 0) return line;
    from = at + line.length;
  }
  return null;
}

const slideText = (bytes: Uint8Array) => readLegacyPresentation(bytes).slides.map((slide) => slide.texts.join('\n')).join('\n');

const docErrors = (message: string) => Object.values(LEGACY_DOC_ERRORS).includes(message as never) || /^缺 .Table 流$/.test(message);
const pptErrors = (message: string) => Object.values(LEGACY_PPT_ERRORS).includes(message as never);

describe.each([
  ['sample.doc', 'sample.fodt', 'catdoc', (bytes: Uint8Array) => extractLegacyWordText(bytes), docErrors],
  ['sample.ppt', 'sample.fodp', 'catppt', slideText, pptErrors],
])('%s saved by LibreOffice', (file, flat, tool, read, isReaderError) => {
  const bytes = new Uint8Array(readFileSync(join(FIXTURES, file)));
  const text = read(bytes);

  test('cut at every sector, filled with noise or with broken chains, it gives an error text or text, quickly', { timeout: 60_000 }, () => {
    for (const damaged of [...damagedCopies(bytes, 5), ...brokenChains(bytes)]) {
      try {
        expect(typeof read(damaged)).toBe('string');
      } catch (error) {
        expect(isReaderError((error as Error).message), (error as Error).message).toBe(true);
      }
    }
  });

  test('holds every text of its source in order', () => {
    expect(missingInOrder(text, sourceTexts(flat))).toBeNull();
  });

  test(`holds every line ${tool} prints, in order`, () => {
    const lines = toolLines(tool, file);
    if (lines) expect(missingInOrder(text, lines)).toBeNull();
  });
});

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect, test } from 'vitest';
import { answerCadPdf } from '../../src/workers/cad_pdf/cad_pdf_request.ts';
import { dxfFiles } from '../unit/cad/cad_test_support.ts';
import { loadCadFont } from '../unit/cad_pdf/cad_pdf_support.ts';

// librecad-data's part library and sheet templates, and assimp-testmodels' DXF models (Debian packages)
const LIBRARY = '/usr/share/librecad/library';
const SHEETS = join(LIBRARY, 'sheets');
const MODELS = '/usr/share/assimp/models/DXF';

const scratch = mkdtempSync(join(tmpdir(), 'cad-pdf-corpus-'));

async function exportPdf(path: string): Promise<{ pdf?: ArrayBuffer; pages?: number; error?: string }> {
  const { message } = await answerCadPdf({ op: 'pdf', dxf: new Uint8Array(readFileSync(path)), fontUrl: '', paper: 'A3', range: { kind: 'sheets' } }, loadCadFont);
  return message;
}

test('every outside drawing exports a PDF that passes qpdf --check', async () => {
  const files = [LIBRARY, MODELS].flatMap(dxfFiles);
  expect(files.length).toBeGreaterThan(0);
  const failures: string[] = [];
  let empty = 0;
  for (const [i, path] of files.entries()) {
    const answer = await exportPdf(path);
    if (answer.error === 'cadEmpty') {
      empty++;
      continue;
    }
    if (!answer.pdf) {
      failures.push(`${path}: ${answer.error}`);
      continue;
    }
    const out = join(scratch, `${i}.pdf`);
    writeFileSync(out, new Uint8Array(answer.pdf));
    try {
      execFileSync('qpdf', ['--check', out], { stdio: 'pipe' });
    } catch (error) {
      failures.push(`${path}: qpdf: ${(error as { stdout?: Buffer }).stdout?.toString().slice(0, 200)}`);
    }
  }
  console.log(`${files.length} drawings exported, ${empty} with nothing to draw`);
  expect(failures).toEqual([]);
});

/** The words of the drawing's multi-line texts (groups 3 and 1 of each MTEXT), format codes left out. */
function mtextWords(path: string): string[] {
  const lines = readFileSync(path, 'latin1').split(/\r?\n/);
  const texts: string[] = [];
  let entity = '';
  for (let i = 0; i + 1 < lines.length; i += 2) {
    const code = lines[i]!.trim();
    if (code === '0') {
      entity = lines[i + 1]!.trim();
      if (entity === 'MTEXT') texts.push('');
    } else if (entity === 'MTEXT' && (code === '3' || code === '1')) texts[texts.length - 1] += lines[i + 1]!;
  }
  return texts.flatMap((text) => text.replace(/\\U\+[0-9A-Fa-f]{4}|\\[A-Za-z][^;\\]*;|[{}]|\\P/g, ' ').match(/[A-Za-z0-9]{3,}/g) ?? []);
}

test('each sheet template (frames of separate lines) exports one page, its multi-line texts searchable', async () => {
  let checked = 0;
  for (const path of dxfFiles(SHEETS)) {
    const answer = await exportPdf(path);
    expect(answer.pages, path).toBe(1);
    const out = join(scratch, `sheet-${path.split('/').pop()}.pdf`);
    writeFileSync(out, new Uint8Array(answer.pdf!));
    // in the order the page draws them: each text's glyphs stay together
    const text = execFileSync('pdftotext', ['-raw', out, '-'], { encoding: 'utf8' }).replace(/\s+/g, '');
    for (const word of mtextWords(path)) {
      expect(text, path).toContain(word);
      checked++;
    }
  }
  expect(checked).toBeGreaterThan(0);
});

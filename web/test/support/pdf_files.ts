import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// Small PDFs made at test time with Debian's reportlab (python3-reportlab) and qpdf.

const PYTHON = '/usr/bin/python3';

const PRELUDE = `
import sys
from reportlab.pdfgen import canvas
from reportlab.lib.pagesizes import A4
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.cidfonts import UnicodeCIDFont
pdfmetrics.registerFont(UnicodeCIDFont('STSong-Light'))
c = canvas.Canvas(sys.argv[1], pagesize=A4)
`;

function inTempFolder<T>(run: (folder: string) => T): T {
  const folder = mkdtempSync(join(tmpdir(), 'tiru-pdf-'));
  try {
    return run(folder);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// `body` draws on the reportlab canvas `c` (A4); the file is saved after it.
export function reportlabPdf(body: string): Uint8Array {
  return inTempFolder((folder) => {
    const out = join(folder, 'out.pdf');
    execFileSync(PYTHON, ['-c', `${PRELUDE}\n${body}\nc.save()\n`, out]);
    return new Uint8Array(readFileSync(out));
  });
}

// Lines drawn top down: [font size, text], a CJK text in STSong-Light (a packed CMap).
export function linesPdf(pages: Array<Array<[number, string]>>): Uint8Array {
  const body = pages
    .map((lines) => {
      let y = 800;
      const draws = lines.map(([size, text]) => {
        const font = /[\u3000-\u9fff]/.test(text) ? 'STSong-Light' : 'Helvetica';
        y -= size * 1.4;
        return `c.setFont(${JSON.stringify(font)}, ${size}); c.drawString(72, ${y}, ${JSON.stringify(text)})`;
      });
      return [...draws, 'c.showPage()'].join('\n');
    })
    .join('\n');
  return reportlabPdf(body);
}

export function numberedPagesPdf(count: number): Uint8Array {
  return reportlabPdf(`
for n in range(1, ${count + 1}):
    c.setFont('Helvetica', 14)
    c.drawString(72, 760, 'Page %d' % n)
    c.showPage()
`);
}

export function qpdf(bytes: Uint8Array, args: string[]): Uint8Array {
  return inTempFolder((folder) => {
    const input = join(folder, 'in.pdf');
    const output = join(folder, 'out.pdf');
    writeFileSync(input, bytes);
    execFileSync('qpdf', [...args, input, output]);
    return new Uint8Array(readFileSync(output));
  });
}

export function encryptedPdf(bytes: Uint8Array, userPassword: string): Uint8Array {
  return qpdf(bytes, ['--encrypt', userPassword, `${userPassword}-owner`, '256', '--']);
}

// qpdf's verdict on a file: [passed, what it said].
export function qpdfCheck(bytes: Uint8Array): [boolean, string] {
  return inTempFolder((folder) => {
    const input = join(folder, 'in.pdf');
    writeFileSync(input, bytes);
    try {
      return [true, execFileSync('qpdf', ['--check', input], { encoding: 'utf8' })];
    } catch (error) {
      return [false, String((error as { stdout?: unknown }).stdout ?? error)];
    }
  });
}

export function pdftotext(bytes: Uint8Array): string {
  return inTempFolder((folder) => {
    const input = join(folder, 'in.pdf');
    writeFileSync(input, bytes);
    return execFileSync('pdftotext', ['-layout', input, '-'], { encoding: 'utf8' });
  });
}

// What poppler's pdfinfo says of a file (pages, page size).
export function pdfInfo(bytes: Uint8Array): string {
  return inTempFolder((folder) => {
    const input = join(folder, 'in.pdf');
    writeFileSync(input, bytes);
    return execFileSync('pdfinfo', [input], { encoding: 'utf8' });
  });
}

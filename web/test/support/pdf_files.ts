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

// One page whose picture is a JPEG 2000 stream (made by ImageMagick) under a line of Helvetica.
export function jpeg2000Pdf(caption: string): Uint8Array {
  return inTempFolder((folder) => {
    const picture = join(folder, 'red.jp2');
    execFileSync('convert', ['-size', '64x64', 'xc:#d01010', picture]);
    const out = join(folder, 'out.pdf');
    const script = `
import sys
jp2 = open(sys.argv[1], 'rb').read()
caption = sys.argv[3].encode('latin-1')
content = b'q 300 0 0 300 150 400 cm /Im1 Do Q BT /F1 18 Tf 150 360 Td (' + caption + b') Tj ET'
objects = [
    b'<< /Type /Catalog /Pages 2 0 R >>',
    b'<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    b'<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /Im1 4 0 R >> /Font << /F1 6 0 R >> >> /Contents 5 0 R >>',
    b'<< /Type /XObject /Subtype /Image /Width 64 /Height 64 /Filter /JPXDecode /Length %d >>\\nstream\\n' % len(jp2) + jp2 + b'\\nendstream',
    b'<< /Length %d >>\\nstream\\n' % len(content) + content + b'\\nendstream',
    b'<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
]
out = bytearray(b'%PDF-1.5\\n')
offsets = []
for number, body in enumerate(objects, 1):
    offsets.append(len(out))
    out += b'%d 0 obj\\n' % number + body + b'\\nendobj\\n'
xref = len(out)
out += b'xref\\n0 %d\\n0000000000 65535 f \\n' % (len(objects) + 1)
for offset in offsets:
    out += b'%010d 00000 n \\n' % offset
out += b'trailer\\n<< /Size %d /Root 1 0 R >>\\nstartxref\\n%d\\n%%%%EOF\\n' % (len(objects) + 1, xref)
open(sys.argv[2], 'wb').write(out)
`;
    execFileSync(PYTHON, ['-c', script, picture, out, caption]);
    return new Uint8Array(readFileSync(out));
  });
}

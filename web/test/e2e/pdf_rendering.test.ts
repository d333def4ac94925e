// PDFs that need the shared pdf.js set-up's own data, drawn by the real program's web view:
// a CJK font through a packed character map, a JPEG 2000 picture through the decoder's wasm and
// standard fonts that are not embedded. Everything comes from the program, nothing from the network.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { jpeg2000Pdf, linesPdf, reportlabPdf } from '../support/pdf_files';
import { waitUntil } from './desktop.ts';
import { dismissSplash, openByLaunch } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram;

beforeAll(async () => {
  program = await startProgram();
  await dismissSplash(program.driver);
});

afterAll(async () => {
  await program?.dispose();
});

interface Drawn {
  text: string;
  // The share of the first canvas's pixels that are not white, and the colour at a point.
  inked: number;
  colourAt: number[];
}

async function openAndRead(name: string, bytes: Uint8Array, point: [number, number]): Promise<Drawn> {
  const path = join(program.dirs.home, name);
  writeFileSync(path, bytes);
  await openByLaunch(program, path);
  await waitUntil(
    async () => (await program.driver.executeScript<string | null>("return document.querySelector('[data-tiru-view=\"PdfView\"]')?.dataset.readingCopy ?? null;")) === 'supported',
    `${name} to be read`,
    30_000,
  );
  await waitUntil(async () => program.driver.executeScript<boolean>("return !!document.querySelector('.pdf-page canvas');"), `${name} to be drawn`, 30_000);
  return program.driver.executeScript<Drawn>(
    `const canvas = document.querySelector('.pdf-page canvas');
     const context = canvas.getContext('2d');
     const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
     let inked = 0;
     for (let i = 0; i < pixels.length; i += 4) if (pixels[i] < 200 || pixels[i + 1] < 200 || pixels[i + 2] < 200) inked++;
     const [x, y] = arguments[0];
     const at = context.getImageData(Math.round(x * canvas.width), Math.round(y * canvas.height), 1, 1).data;
     return { text: document.querySelector('.textLayer').textContent, inked: inked / (pixels.length / 4), colourAt: [...at].slice(0, 3) };`,
    point,
  );
}

test('a CJK font through a packed character map, a JPEG 2000 picture and standard fonts are drawn and give their text', async () => {
  const cjk = await openAndRead('cjk.pdf', linesPdf([[[18, 'Quarterly report'], [16, '中文第一行，宋体字']]]), [0.5, 0.5]);
  expect(cjk.text).toContain('中文第一行，宋体字');
  expect(cjk.inked).toBeGreaterThan(0.001);

  // The picture fills 300 pt from (150, 400) up on an A4 page: its middle is at (300, 292) from the top.
  const picture = await openAndRead('picture.pdf', jpeg2000Pdf('JPEG 2000 page'), [300 / 595, 292 / 842]);
  expect(picture.text).toContain('JPEG 2000 page');
  const [red, green, blue] = picture.colourAt as [number, number, number];
  expect(red).toBeGreaterThan(160);
  expect(Math.max(green, blue)).toBeLessThan(80);

  const standard = await openAndRead(
    'standard.pdf',
    reportlabPdf(`
c.setFont('Times-Roman', 24); c.drawString(72, 760, 'Times standard font')
c.setFont('Courier-Bold', 24); c.drawString(72, 720, 'Courier standard font')
c.showPage()`),
    [0.5, 0.5],
  );
  expect(standard.text).toContain('Times standard font');
  expect(standard.text).toContain('Courier standard font');
  expect(standard.inked).toBeGreaterThan(0.001);

  // The text and pictures above need the character map, the standard font data and the
  // decoder's wasm; none of them was asked of the network.
  const fetched = await program.driver.executeScript<string[]>("return performance.getEntriesByType('resource').map((entry) => entry.name);");
  expect(fetched.filter((url) => /^(https?|wss?):/i.test(url) && !/^https?:\/\/(127\.0\.0\.1|localhost)[:/]/i.test(url))).toEqual([]);
});

import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, expect, test } from 'vitest';
import { docx, paragraph } from '../support/docx_files.ts';
import { largePicture, LARGE_PICTURE_COUNT } from './large_pictures.ts';
import { dismissSplash } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram | undefined;

afterEach(async () => {
  await program?.dispose();
  program = undefined;
});

const inlinePicture = (id: string, index: number) =>
  `<w:p><w:r><w:drawing><wp:inline><wp:extent cx="952500" cy="952500"/><wp:docPr id="${index + 1}" name="p${index}"/><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">` +
  `<pic:pic><pic:nvPicPr><pic:cNvPr id="${index + 1}" name="p${index}"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed="${id}"/></pic:blipFill>` +
  '<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="952500" cy="952500"/></a:xfrm><a:prstGeom prst="rect"/></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>';

// About 315 MB: one paragraph and three stored pictures of 105 MB.
function largeDocument(): Uint8Array {
  const relationships: Record<string, [string, string]> = {};
  const members: Record<string, Uint8Array> = {};
  let body = paragraph('A large letter');
  for (let i = 0; i < LARGE_PICTURE_COUNT; i++) {
    relationships[`rP${i}`] = ['image', `media/image${i + 1}.png`];
    members[`word/media/image${i + 1}.png`] = largePicture();
    body += inlinePicture(`rP${i}`, i);
  }
  return docx({ body, relationships, members, stored: true });
}

// The resident memory of the program's web processes, in bytes.
function webProcessMemory(programPid: number): number {
  let total = 0;
  for (const entry of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const status = readFileSync(`/proc/${entry}/status`, 'utf8');
      const parent = Number(/^PPid:\s+(\d+)/m.exec(status)?.[1]);
      if (parent !== programPid || !/^Name:\s+WebKitWebProces/m.test(status)) continue;
      total += Number(/^VmRSS:\s+(\d+) kB/m.exec(status)?.[1] ?? 0) * 1024;
    } catch {
      // The process ended while being read.
    }
  }
  return total;
}

test('a Word document above 256 MiB opens from its skeleton, its pictures served through office://, the page not holding the package', async () => {
  program = await startProgram();
  const path = join(program.dirs.home, 'large.docx');
  const bytes = largeDocument();
  writeFileSync(path, bytes);
  const driver = program.driver;
  await dismissSplash(driver);
  const before = webProcessMemory(program.pid());
  expect(before).toBeGreaterThan(0);
  await expect(program.launchAgain([path])).resolves.toBe(0);
  const state = () => driver.executeScript(`return document.querySelector('[data-tiru-view="DocxView"]')?.getAttribute('data-tiru-docx-state') ?? null;`);
  await driver.wait(async () => /rendered|failed/.test(String(await state())), 120_000, 'the Word document did not settle');
  expect(await state()).toBe('rendered');
  expect(await driver.executeScript(`return document.querySelector('.tiru-docx-document')?.textContent ?? '';`)).toContain('A large letter');
  const sources = (await driver.executeScript(`return [...document.querySelectorAll('.tiru-docx-document img')].map((image) => image.getAttribute('src'));`)) as string[];
  expect(sources).toHaveLength(LARGE_PICTURE_COUNT);
  expect(sources.every((source) => source.startsWith('office://localhost/'))).toBe(true);
  // The package never entered the page: its web process grew by far less than the file.
  expect(webProcessMemory(program.pid()) - before).toBeLessThan(bytes.length / 3);
});

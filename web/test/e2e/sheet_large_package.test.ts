import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { zipSync } from 'fflate';
import { afterEach, expect, test } from 'vitest';
import { drawingXml, marker, relationshipsXml, xlsxMembers } from '../support/xlsx_files.ts';
import { largePicture, LARGE_PICTURE_COUNT } from './large_pictures.ts';
import { dismissSplash } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram | undefined;

afterEach(async () => {
  await program?.dispose();
  program = undefined;
});

// About 315 MB: a small sheet and three stored pictures of 105 MB placed on it.
function largeWorkbook(): Uint8Array {
  const anchors: string[] = [];
  const relationships: Record<string, [string, string]> = {};
  const media: Record<string, Uint8Array> = {};
  for (let i = 0; i < LARGE_PICTURE_COUNT; i++) {
    relationships[`rP${i}`] = ['image', `../media/image${i + 1}.png`];
    media[`xl/media/image${i + 1}.png`] = largePicture();
    anchors.push(
      `<xdr:twoCellAnchor>${marker('from', 3, i * 4)}${marker('to', 5, i * 4 + 3)}<xdr:pic><xdr:nvPicPr><xdr:cNvPr id="${i + 2}" name="p${i}"/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed="rP${i}"/></xdr:blipFill></xdr:pic><xdr:clientData/></xdr:twoCellAnchor>`,
    );
  }
  const members = xlsxMembers({
    sheets: [{ name: 'Big', xml: '<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>large</t></is></c></row></sheetData><drawing r:id="rD"/>', relationships: { rD: ['drawing', '../drawings/drawing1.xml'] } }],
    members: { 'xl/drawings/drawing1.xml': drawingXml(anchors.join('')), 'xl/drawings/_rels/drawing1.xml.rels': relationshipsXml(relationships) },
  });
  const zippable: Record<string, [Uint8Array, { level: 0 }]> = {};
  for (const [name, data] of Object.entries({ ...members, ...media })) zippable[name] = [data, { level: 0 }];
  return zipSync(zippable);
}

test('a workbook above 256 MiB opens from its skeleton, its pictures served through office://', async () => {
  program = await startProgram();
  const path = join(program.dirs.home, 'large.xlsx');
  writeFileSync(path, largeWorkbook());
  const driver = program.driver;
  await dismissSplash(driver);
  await expect(program.launchAgain([path])).resolves.toBe(0);
  await driver.wait(async () => (await driver.executeScript(`return document.querySelector('[data-addr="A1"]')?.textContent ?? null;`)) === 'large', 60_000, 'the workbook was not shown');
  await driver.wait(async () => ((await driver.executeScript(`return document.querySelectorAll('img.xlsx-drawing-image').length;`)) as number) === LARGE_PICTURE_COUNT, 60_000, 'the pictures were not placed');
  const sources = (await driver.executeScript(`return [...document.querySelectorAll('img.xlsx-drawing-image')].map((image) => image.getAttribute('src'));`)) as string[];
  expect(sources.every((source) => source.startsWith('office://localhost/'))).toBe(true);
});

import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { strFromU8, unzipSync } from 'fflate';
import type { WebDriver } from 'selenium-webdriver';
import { afterEach, beforeAll, expect, test } from 'vitest';
import { deck } from '../support/pptx_files.ts';
import { noticeText, openDrawnDeck, textOf, typeOver as typeOverIn } from './office_editing.ts';
import { clickTopBarButton } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram | undefined;
let DECK: Uint8Array;

beforeAll(async () => {
  DECK = await deck(
    (slide) => slide.addText('Quarterly Review', { x: 1, y: 1, w: 8, h: 1 }),
    (slide) => slide.addText('Closing words', { x: 1, y: 1, w: 8, h: 1 }),
  );
});

afterEach(async () => {
  await program?.dispose();
  program = undefined;
});

const HOST = '.tiru-pptx-host';

const shownText = (driver: WebDriver) => textOf(driver, HOST);

const openDeck = (path: string) => openDrawnDeck(program!, path);

const typeOver = (word: string, replacement: string) => typeOverIn(program!.driver, HOST, word, replacement);

const slideXml = (bytes: Uint8Array, n: number) => strFromU8(unzipSync(bytes)[`ppt/slides/slide${n}.xml`]!);

test('a slide title edited and saved: in the file after a restart, every other member as it was', async () => {
  program = await startProgram();
  const path = join(program.dirs.home, 'review.pptx');
  writeFileSync(path, DECK);
  await openDeck(path);
  await typeOver('Review', 'Outlook');
  await clickTopBarButton(program.driver, '● Save');
  await program.driver.wait(() => slideXml(readFileSync(path), 1).includes('>Quarterly Outlook<'), 10_000, 'the save did not write');
  const before = unzipSync(DECK);
  const after = unzipSync(new Uint8Array(readFileSync(path)));
  expect(Object.keys(after)).toEqual(Object.keys(before));
  for (const [name, data] of Object.entries(before)) if (name !== 'ppt/slides/slide1.xml') expect(after[name], name).toEqual(data);

  await program.restart();
  await openDeck(path);
  expect(await shownText(program.driver)).toContain('Quarterly Outlook');
});

test('a deck changed by another program before the save: the Office conflict text, the file as that program left it', async () => {
  program = await startProgram();
  const path = join(program.dirs.home, 'shared.pptx');
  writeFileSync(path, DECK);
  await openDeck(path);
  await typeOver('Review', 'Outlook');
  const other = await deck((slide) => slide.addText('Written elsewhere', { x: 1, y: 1, w: 8, h: 1 }));
  writeFileSync(path, other);
  await clickTopBarButton(program.driver, '● Save');
  expect(await noticeText(program.driver)).toMatch(/已被其他程序修改|Another app changed this file/);
  expect(new Uint8Array(readFileSync(path))).toEqual(other);
});

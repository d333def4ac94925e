import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { strFromU8, unzipSync } from 'fflate';
import type { WebDriver } from 'selenium-webdriver';
import { afterEach, expect, test } from 'vitest';
import { docx, paragraph } from '../support/docx_files.ts';
import { noticeText, textOf, typeOver as typeOverIn } from './office_editing.ts';
import { clickTopBarButton, commandValue, dismissSplash } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram | undefined;

afterEach(async () => {
  await program?.dispose();
  program = undefined;
});

const LETTER = docx({ body: paragraph('Dear reader,') + paragraph('The meeting is on Monday.') });
const DOCUMENT = '.tiru-docx-document';

const documentXml = (bytes: Uint8Array) => strFromU8(unzipSync(bytes)['word/document.xml']!);

const shownText = (driver: WebDriver) => textOf(driver, DOCUMENT);

async function openLetter(path: string): Promise<void> {
  const driver = program!.driver;
  await dismissSplash(driver);
  await expect(program!.launchAgain([path])).resolves.toBe(0);
  await driver.wait(
    async () => (await driver.executeScript(`return document.querySelector('[data-tiru-view="DocxView"]')?.getAttribute('data-tiru-docx-state');`)) === 'rendered',
    20_000,
    'the Word document was not rendered',
  );
}

const typeOver = (word: string, replacement: string) => typeOverIn(program!.driver, DOCUMENT, word, replacement);

test('a Word document edited and saved: the word is in the file after a restart, the old file in the version history', async () => {
  program = await startProgram();
  const path = join(program.dirs.home, 'letter.docx');
  writeFileSync(path, LETTER);
  await openLetter(path);
  await typeOver('Monday', 'Friday');
  await clickTopBarButton(program.driver, '● Save');
  await program.driver.wait(() => documentXml(readFileSync(path)).includes('on Friday.'), 10_000, 'the save did not write');

  const versions = (await commandValue(program.driver, 'list_file_versions', { path })) as Array<{ id: string }>;
  const kept = await Promise.all(
    versions.map(async (entry) => Uint8Array.from((await commandValue(program!.driver, 'read_file_version', { path, versionId: entry.id })) as number[])),
  );
  expect(kept).toContainEqual(LETTER);

  await program.restart();
  await openLetter(path);
  expect(await shownText(program.driver)).toContain('The meeting is on Friday.');
});

test('a Word document changed by another program: the message, and the file stays as that program left it', async () => {
  program = await startProgram();
  const path = join(program.dirs.home, 'shared.docx');
  writeFileSync(path, LETTER);
  await openLetter(path);
  await typeOver('Monday', 'Friday');
  const other = docx({ body: paragraph('Written by another program') });
  writeFileSync(path, other);
  await clickTopBarButton(program.driver, '● Save');
  expect(await noticeText(program.driver)).toMatch(/已被其他程序修改|Another app changed this file/);
  expect(new Uint8Array(readFileSync(path))).toEqual(other);
  expect(await shownText(program.driver)).toContain('Friday');
});

import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { strFromU8, unzipSync } from 'fflate';
import { By, type WebDriver } from 'selenium-webdriver';
import { afterEach, expect, test } from 'vitest';
import { clickTopBarButton, dismissSplash } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram | undefined;

afterEach(async () => {
  await program?.dispose();
  program = undefined;
});

// Debian's python3-xlsxwriter and python3-openpyxl import only under the system python.
const PYTHON = '/usr/bin/python3';
const WRITER = fileURLToPath(new URL('../support/xlsxwriter_workbook.py', import.meta.url));

async function cellText(driver: WebDriver, address: string): Promise<string> {
  return driver.executeScript(`return document.querySelector('[data-addr="${address}"] .cv')?.textContent ?? null;`);
}

async function openBook(path: string): Promise<void> {
  const driver = program!.driver;
  await dismissSplash(driver);
  await expect(program!.launchAgain([path])).resolves.toBe(0);
  await driver.wait(async () => (await cellText(driver, 'A2')) !== null, 30_000, 'the workbook was not shown');
}

async function typeInto(driver: WebDriver, address: string, text: string): Promise<void> {
  const content = await driver.findElement(By.css(`[data-addr="${address}"] .cv`));
  await driver.executeScript(
    `const content = arguments[0]; content.focus();
     const range = document.createRange(); range.selectNodeContents(content);
     getSelection().removeAllRanges(); getSelection().addRange(range);`,
    content,
  );
  await content.sendKeys(text);
  await driver.wait(async () => (await cellText(driver, address)) === text, 5_000, `the typing into ${address} did not land`);
}

test('two cells of a workbook with a chart edited and saved: new values after a restart, every other member intact, openpyxl reads it', async () => {
  program = await startProgram();
  const path = join(program.dirs.home, 'book.xlsx');
  execFileSync(PYTHON, [WRITER, path, join(program.dirs.home, 'red.png')], { stdio: 'pipe' });
  const before = unzipSync(readFileSync(path));
  await openBook(path);
  await clickTopBarButton(program.driver, 'Edit');
  await program.driver.wait(async () => (await program!.driver.findElements(By.css('.cv[contenteditable="true"]'))).length > 0, 10_000, 'no edit mode');
  await typeInto(program.driver, 'A2', 'pear');
  await typeInto(program.driver, 'B3', '1,234');
  await clickTopBarButton(program.driver, '● Save');
  await program.driver.wait(() => strFromU8(unzipSync(readFileSync(path))['xl/worksheets/sheet1.xml']!).includes('pear'), 15_000, 'the save did not write');

  const after = unzipSync(readFileSync(path));
  expect(Object.keys(after).sort()).toEqual(Object.keys(before).sort());
  const changed = Object.keys(before).filter((name) => !Buffer.from(before[name]!).equals(Buffer.from(after[name]!)));
  // The writer already asks for a full calculation on load, so the workbook part may stay as it was.
  expect(changed.filter((name) => name !== 'xl/workbook.xml')).toEqual(['xl/worksheets/sheet1.xml']);
  expect(strFromU8(after['xl/workbook.xml']!)).toContain('fullCalcOnLoad="1"');
  expect(Object.keys(after)).toContain('xl/charts/chart1.xml');
  const read = execFileSync(PYTHON, ['-c', 'import sys, openpyxl; s = openpyxl.load_workbook(sys.argv[1])["Data"]; print(s["A2"].value, s["B3"].value)', path], {
    encoding: 'utf8',
  });
  expect(read.trim()).toBe('pear 1234');

  await program.restart();
  await openBook(path);
  expect(await cellText(program.driver, 'A2')).toBe('pear');
  expect(await cellText(program.driver, 'B3')).toBe('1234');
  expect(await program.driver.findElements(By.css('.xlsx-drawing-chart'))).toHaveLength(1);
});

// A DXF drawing in the real program: the top bar's zoom reaches the view and back, and one text
// changed in the popup is applied to the drawing.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, Key, until, type WebDriver } from 'selenium-webdriver';
import { afterEach, expect, test } from 'vitest';
import { makePdfDrawings } from '../unit/cad_pdf/cad_pdf_support.ts';
import { dismissSplash } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram | undefined;

afterEach(async () => {
  await program?.dispose();
  program = undefined;
});

const inView = (selector: string) => By.css(`[data-tiru-view="CadView"] ${selector}`);
const buttonNamed = (name: string) => By.xpath(`//*[@data-tiru-view='CadView']//button[normalize-space()='${name}']`);
const textOf = (driver: WebDriver, selector: string): Promise<string> =>
  driver.executeScript(`return document.querySelector(${JSON.stringify(selector)})?.textContent ?? '';`);

test('a DXF: zoom from the top bar and back, and a text changed in the popup', { timeout: 300_000 }, async () => {
  program = await startProgram();
  const driver = program.driver;
  const original = readFileSync(join(makePdfDrawings(), 'frames.dxf'));
  const path = join(program.dirs.home, 'frames.dxf');
  writeFileSync(path, original);
  await dismissSplash(driver);
  await expect(program.launchAgain([path])).resolves.toBe(0);
  await driver.wait(until.elementLocated(buttonNamed('Show whole drawing')), 60_000, 'the drawing did not get ready');

  // Zoom in by keyboard: the top bar shows it; fitting the drawing brings it back.
  await driver.actions().keyDown(Key.CONTROL).sendKeys('=').keyUp(Key.CONTROL).perform();
  await driver.wait(async () => (await textOf(driver, '.tiru-topbar-zoom-value')) === '110%', 10_000, 'the zoom did not reach the top bar');
  await (await driver.findElement(buttonNamed('Show whole drawing'))).click();
  await driver.wait(async () => (await textOf(driver, '.tiru-topbar-zoom-value')) === '100%', 10_000, 'fitting did not reset the zoom');

  // One text changed through the popup.
  await (await driver.findElement(buttonNamed('Edit text'))).click();
  const search = await driver.wait(until.elementLocated(inView('.tiru-cad-editbar input[type="search"]')), 60_000);
  await driver.wait(async () => (await textOf(driver, '.tiru-cad-editbar [role="status"]')) === 'Click text in the drawing to change it', 60_000);
  await search.sendKeys('right sheet', Key.ENTER);
  await driver.wait(async () => (await textOf(driver, '.tiru-cad-editbar-count')) === '1/1', 10_000);
  const canvas = await driver.findElement(inView('canvas'));
  await driver.actions().move({ origin: canvas }).click().perform();
  const popup = await driver.wait(until.elementLocated(inView('[role="dialog"] textarea')), 10_000);
  // typed over key by key: the web driver's select-all does not reach the text area
  await popup.sendKeys(Key.END, ...Array.from({ length: 'SHEET'.length }, () => Key.BACK_SPACE), 'PAGE');
  await popup.sendKeys(Key.ENTER);
  await driver
    .wait(async () => (await textOf(driver, '.tiru-cad-editbar')).includes('1 changed'), 60_000)
    .catch(async () => {
      throw new Error(`the edit was not applied: ${await textOf(driver, '[data-tiru-view="CadView"]')}`);
    });
});

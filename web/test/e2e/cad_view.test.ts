// A DXF drawing in the real program: the top bar's zoom reaches the view and back, one text
// changed in the popup is applied to the drawing, and the edited drawing and its PDF are saved
// through the save panel.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, Key, until, type WebDriver } from 'selenium-webdriver';
import { afterEach, expect, test } from 'vitest';
import { makePdfDrawings } from '../unit/cad_pdf/cad_pdf_support.ts';
import { answerSavePanel, visibleWindows, waitUntil } from './desktop.ts';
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

// Clicks the view's button that starts with `label` once it is enabled (an edit may still be
// applying) and answers the save panel with `target`.
async function saveThroughPanel(label: string, target: string): Promise<void> {
  const { driver } = program!;
  const button = await driver.findElement(By.xpath(`//*[@data-tiru-view='CadView']//button[starts-with(normalize-space(), '${label}')]`));
  await driver.wait(until.elementIsEnabled(button), 60_000, `${label} stayed disabled`);
  const before = visibleWindows(program!.pid());
  await button.click();
  await answerSavePanel(program!.pid(), before, target);
}

test('a DXF: zoom from the top bar and back, a text changed in the popup, the drawing and its PDF saved', { timeout: 300_000 }, async () => {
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

  // The edited drawing, saved elsewhere, differs from the original only in that text.
  const edited = join(program.dirs.home, 'edited.dxf');
  await saveThroughPanel('Save As…', edited);
  const lines = original.toString('latin1').split('\n');
  // The copy is written in place: a read may come while it is half there.
  let written: string[] = [];
  await waitUntil(
    () => {
      written = existsSync(edited) ? readFileSync(edited, 'latin1').split('\n') : [];
      return written.length === lines.length && written.some((line) => line.includes('RIGHT PAGE'));
    },
    'the edited drawing',
    30_000,
  );
  const changed = written.flatMap((line, i) => (line === lines[i] ? [] : [[lines[i], line]]));
  expect(changed).toEqual([['RIGHT SHEET', 'RIGHT PAGE']]);

  // Its PDF holds the changed text; the drawing stays on screen.
  const pdf = join(program.dirs.home, 'frames.pdf');
  await (await driver.findElement(buttonNamed('Export PDF'))).click();
  await saveThroughPanel('Export…', pdf);
  await waitUntil(() => existsSync(pdf) && readFileSync(pdf).subarray(-8).toString('latin1').includes('%%EOF'), 'the exported PDF', 60_000);
  expect(execFileSync('pdftotext', [pdf, '-'], { encoding: 'utf8' }).replace(/\s+/g, '')).toContain('RIGHTPAGE');
  expect(await textOf(driver, '[data-tiru-file-identity] b')).toBe('frames.dxf');
});

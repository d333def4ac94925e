// A picture pasted into a Markdown file on the real program: it is stored beside the file in
// "{stem}.assets", the saved text points at it, and the file shows it when opened again.
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, type WebDriver } from 'selenium-webdriver';
import { afterEach, expect, test } from 'vitest';
import { clickTopBarButton, dismissSplash } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram | undefined;

afterEach(async () => {
  await program?.dispose();
  program = undefined;
});

const EDITOR = '[data-tiru-view="BlockEditor"] .ProseMirror';
// A 2 by 2 red PNG.
const PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGP4z8AARAwQCgAf7gP9i18U1AAAAABJRU5ErkJggg==';

async function fileLabel(driver: WebDriver): Promise<string | null> {
  return driver.executeScript("return document.querySelector('[data-tiru-file-identity] b')?.textContent ?? null;");
}

async function openFile(path: string): Promise<void> {
  const driver = program!.driver;
  await expect(program!.launchAgain([path])).resolves.toBe(0);
  const name = path.split('/').at(-1);
  await driver.wait(async () => (await fileLabel(driver)) === name, 10_000, `${name} was not opened`);
}

// Pastes the PNG as a file named "shot.png" into an empty line after the last block.
async function pasteImage(driver: WebDriver): Promise<void> {
  await driver.executeScript(
    `const root = document.querySelector(arguments[0]);
    root.focus();
    const range = document.createRange();
    range.selectNodeContents(root.lastElementChild);
    range.collapse(false);
    getSelection().removeAllRanges();
    getSelection().addRange(range);`,
    EDITOR,
  );
  await driver.sleep(100);
  await driver.findElement(By.css(EDITOR)).sendKeys('\uE007');
  await driver.sleep(100);
  await driver.executeScript(
    `const bytes = Uint8Array.from(atob(arguments[1]), (c) => c.charCodeAt(0));
    const file = new File([bytes], 'shot.png', { type: 'image/png' });
    const data = new DataTransfer();
    data.items.add(file);
    const event = new Event('paste', { bubbles: true, cancelable: true });
    Object.defineProperty(event, 'clipboardData', { value: data });
    document.querySelector(arguments[0]).dispatchEvent(event);`,
    EDITOR,
    PNG,
  );
}

const shownImage = (driver: WebDriver, selector: string): Promise<boolean> =>
  driver.executeScript('const image = document.querySelector(arguments[0]); return !!image && image.complete && image.naturalWidth === 2;', selector);

test('a pasted image lands in the asset folder under its own name, the saved file references it, and reopening shows it', async () => {
  program = await startProgram();
  const driver = program.driver;
  const path = join(program.dirs.home, 'notes.md');
  const assets = join(program.dirs.home, 'notes.assets');
  writeFileSync(path, '# Pics\n\nbefore\n');
  await dismissSplash(driver);
  await openFile(path);
  await clickTopBarButton(driver, 'Edit');
  await driver.wait(async () => (await driver.findElements(By.css(EDITOR))).length > 0, 10_000, 'no block editor');
  // a picture of the same name already there: the pasted one must not overwrite it
  mkdirSync(assets);
  writeFileSync(join(assets, 'shot.png'), 'not this one');
  await pasteImage(driver);
  await driver.wait(() => shownImage(driver, `${EDITOR} img`), 10_000, 'the pasted image is not shown');
  await clickTopBarButton(driver, '● Save');
  await driver.wait(() => readFileSync(path, 'utf8') !== '# Pics\n\nbefore\n', 10_000, 'the file was not saved');

  const names = readdirSync(assets).sort();
  expect(names).toHaveLength(2);
  const stored = names.find((name) => name !== 'shot.png')!;
  expect(stored).toMatch(/\.png$/);
  expect(readFileSync(join(assets, 'shot.png'), 'utf8')).toBe('not this one');
  expect(readFileSync(join(assets, stored)).toString('base64')).toBe(PNG);
  const saved = readFileSync(path, 'utf8');
  expect(saved.startsWith('# Pics\n\nbefore\n\n![')).toBe(true);
  expect(saved).toContain(`](notes.assets/${stored})`);

  await program.restart();
  await dismissSplash(program.driver);
  await openFile(path);
  await program.driver.wait(() => shownImage(program!.driver, `img[src*="${encodeURIComponent(stored)}"], img[src*="${stored}"]`), 10_000, 'the reopened file does not show the image');
  expect(existsSync(join(assets, stored))).toBe(true);
});

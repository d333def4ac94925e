// The image view in the real program: edits written to disk, read-only files left alone,
// recognition by the system's engine and TIFF pages decoded in WebKit's worker.
import { execFileSync } from 'node:child_process';
import { chmodSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, until, type WebDriver } from 'selenium-webdriver';
import { afterEach, expect, test } from 'vitest';
import { dismissSplash } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram | undefined;

afterEach(async () => {
  await program?.dispose();
  program = undefined;
});

const magick = (...args: string[]) => execFileSync('convert', args);
const identify = (path: string) => execFileSync('identify', ['-format', '%w %h', path]).toString();

async function openPicture(path: string): Promise<WebDriver> {
  const driver = program!.driver;
  await dismissSplash(driver);
  await expect(program!.launchAgain([path])).resolves.toBe(0);
  await driver.wait(until.elementLocated(By.css('.tiru-picture-status')), 20_000, `${path} was not shown`);
  return driver;
}

// Read in the page: the status line is rendered anew as the picture changes.
const statusText = (driver: WebDriver): Promise<string> =>
  driver.executeScript("return document.querySelector('.tiru-picture-status')?.textContent ?? '';");

async function click(driver: WebDriver, label: string): Promise<void> {
  const button = await driver.wait(until.elementLocated(By.xpath(`//button[normalize-space()='${label}']`)), 10_000, `no button ${label}`);
  await driver.wait(until.elementIsEnabled(button), 10_000);
  await button.click();
}

async function notice(driver: WebDriver): Promise<string> {
  const element = await driver.wait(until.elementLocated(By.css('.tiru-image-notice')), 10_000, 'no notice');
  return element.getText();
}

test('a PNG rotated and saved is on disk with width and height swapped', async () => {
  program = await startProgram();
  const path = join(program.dirs.home, 'wide.png');
  magick('-size', '120x60', 'xc:orange', path);
  const driver = await openPicture(path);
  await driver.wait(async () => (await statusText(driver)).includes('120 × 60'), 10_000);
  await click(driver, '↻ Rotate right');
  await driver.wait(async () => (await statusText(driver)).includes('60 × 120'), 10_000);
  await click(driver, 'Save');
  await click(driver, 'Overwrite');
  expect(await notice(driver)).toBe('Saved');
  expect(identify(path)).toBe('60 120');
});

test('a read-only picture is not overwritten and says so', async () => {
  program = await startProgram();
  const path = join(program.dirs.home, 'locked.png');
  magick('-size', '80x40', 'xc:teal', path);
  chmodSync(path, 0o444);
  const before = readFileSync(path);
  const driver = await openPicture(path);
  await click(driver, '↺ Rotate left');
  await click(driver, 'Save');
  await click(driver, 'Overwrite');
  expect(await notice(driver)).toBe('This image is read-only (locked), so it was not overwritten. Use Save as to keep a copy.');
  expect(readFileSync(path).equals(before)).toBe(true);
});

test('recognition reads Simplified and Traditional Chinese and English lines', async () => {
  program = await startProgram();
  const path = join(program.dirs.home, 'words.png');
  magick(
    '-size', '900x240', 'xc:white', '-fill', 'black', '-pointsize', '44',
    '-font', '/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc', '-annotate', '+40+80', 'Hello 你好',
    '-annotate', '+40+180', '繁體中文', path,
  );
  const driver = await openPicture(path);
  await click(driver, 'Copy text in image');
  const box = await driver.wait(until.elementLocated(By.css('.tiru-ocr-panel textarea')), 60_000, 'no recognised text');
  expect(await driver.executeScript('return arguments[0].value;', box)).toBe('Hello 你好\n繁體中文');
});

test.each([
  ['LZW', ['-compress', 'LZW']],
  ['JPEG', ['-compress', 'JPEG']],
  ['16-bit', ['-depth', '16', '-compress', 'Zip']],
])('a %s TIFF shows at its natural size', async (name, options) => {
  program = await startProgram();
  const path = join(program.dirs.home, `${name}.tiff`);
  magick('-size', '160x90', 'gradient:red-blue', '-alpha', 'off', ...options, path);
  const driver = await openPicture(path);
  await driver.wait(async () => (await statusText(driver)).includes('Source 160 × 90'), 20_000, 'not at its natural size');
});

// Archives, mind maps and pictures carried inside other formats, in the real program.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { writePsd } from 'ag-psd';
import JSZip from 'jszip';
import { By, until, type WebDriver } from 'selenium-webdriver';
import { afterEach, expect, test } from 'vitest';
import { dismissSplash } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram | undefined;

afterEach(async () => {
  await program?.dispose();
  program = undefined;
});

async function open(path: string, selector: string): Promise<WebDriver> {
  const driver = program!.driver;
  await dismissSplash(driver);
  await expect(program!.launchAgain([path])).resolves.toBe(0);
  await driver.wait(until.elementLocated(By.css(selector)), 20_000, `${path} was not shown`);
  return driver;
}

const textOf = (driver: WebDriver, selector: string): Promise<string> =>
  driver.executeScript(`return document.querySelector(${JSON.stringify(selector)})?.textContent ?? '';`);

test('a .tgz lists its files and previews a text member', async () => {
  program = await startProgram();
  const source = join(program.dirs.home, 'src');
  mkdirSync(join(source, 'notes'), { recursive: true });
  writeFileSync(join(source, 'notes', 'hello.txt'), 'hello from inside the archive\n');
  const path = join(program.dirs.home, 'bundle.tgz');
  execFileSync('tar', ['-czf', path, '-C', source, 'notes']);
  const driver = await open(path, '.tiru-archive__tree');
  await driver.wait(async () => (await textOf(driver, '.tiru-archive__tree')).includes('hello.txt'), 10_000);
  await driver.findElement(By.xpath("//*[@role='treeitem'][contains(., 'hello.txt')]")).click();
  await driver.wait(async () => (await textOf(driver, '.tiru-archive__preview')).includes('hello from inside the archive'), 10_000);
});

test('a mind map shows its outline', async () => {
  program = await startProgram();
  const path = join(program.dirs.home, 'plan.xmind');
  const content = [{ title: 'Plan', rootTopic: { title: 'Trip', children: { attached: [{ title: 'Train' }] } } }];
  writeFileSync(path, await new JSZip().file('content.json', JSON.stringify(content)).generateAsync({ type: 'uint8array' }));
  const driver = await open(path, '.tiru-xmind__outline');
  const topics = (): Promise<string> =>
    driver.executeScript("return [...document.querySelectorAll('.tiru-xmind__topic')].map((node) => node.textContent).join('|');");
  await driver.wait(async () => (await topics()) === 'Trip|Train', 10_000);
});

test('a PSD shows its composite picture', async () => {
  program = await startProgram();
  const path = join(program.dirs.home, 'poster.psd');
  const data = new Uint8ClampedArray(48 * 32 * 4).fill(120);
  writeFileSync(path, new Uint8Array(writePsd({ width: 48, height: 32, children: [], imageData: { width: 48, height: 32, data } })));
  const driver = await open(path, '.tiru-picture-status');
  await driver.wait(async () => (await textOf(driver, '.tiru-picture-status')).includes('48 × 32'), 20_000);
});

test('a HEIC made by heif-enc shows', async () => {
  program = await startProgram();
  const png = join(program.dirs.home, 'photo.png');
  const path = join(program.dirs.home, 'photo.heic');
  execFileSync('convert', ['-size', '64x48', 'gradient:red-blue', png]);
  execFileSync('heif-enc', ['-q', '60', '-o', path, png], { stdio: 'pipe' });
  const driver = await open(path, '.tiru-picture-status');
  await driver.wait(async () => (await textOf(driver, '.tiru-picture-status')).includes('64 × 48'), 20_000);
});

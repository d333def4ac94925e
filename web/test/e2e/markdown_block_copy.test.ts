// Blocks picked from the block handle and copied with Ctrl+C on the real program: the system
// clipboard gets their Markdown, and pasting them back keeps their pictures, which only a
// copy marked as this program's may bring in.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, until } from 'selenium-webdriver';
import { afterEach, expect, test } from 'vitest';
import { pressKeys, visibleWindows } from './desktop.ts';
import { clickTopBarButton, commandValue, dismissSplash, openByLaunch } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram | undefined;

afterEach(async () => {
  await program?.dispose();
  program = undefined;
});

const EDITOR = '[data-tiru-view="BlockEditor"] .ProseMirror';
// A 2 by 2 red PNG.
const PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGP4z8AARAwQCgAf7gP9i18U1AAAAABJRU5ErkJggg==';

test('Ctrl+C on a picked image block puts its Markdown on the clipboard, and pasting it back keeps the picture', async () => {
  program = await startProgram();
  const driver = program.driver;
  const home = program.dirs.home;
  const path = join(home, 'copy.md');
  const original = '# Title\n\n![](pics/a.png)\n\nlast\n';
  mkdirSync(join(home, 'pics'));
  writeFileSync(join(home, 'pics', 'a.png'), Buffer.from(PNG, 'base64'));
  writeFileSync(path, original);
  await dismissSplash(driver);
  await openByLaunch(program, path);
  await clickTopBarButton(driver, 'Edit');
  await driver.wait(until.elementLocated(By.css(`${EDITOR} .milkdown-image-block`)), 15_000, 'no image block');

  const image = await driver.findElement(By.css(`${EDITOR} .milkdown-image-block`));
  await driver.actions().move({ x: 1, y: 400 }).move({ origin: image }).perform();
  const grip = await driver.findElement(By.css('.milkdown-block-handle .operation-item:last-child'));
  await driver.wait(until.elementIsVisible(grip), 5_000, 'no block handle');
  // the driver's pointer carries no modifier keys here: the Ctrl-press is sent by the page
  await driver.executeScript(
    `const box = arguments[0].getBoundingClientRect();
    const at = { clientX: box.left + box.width / 2, clientY: box.top + box.height / 2, ctrlKey: true, bubbles: true, cancelable: true, button: 0 };
    arguments[0].dispatchEvent(new PointerEvent('pointerdown', at));
    arguments[0].dispatchEvent(new PointerEvent('pointerup', at));`,
    grip,
  );
  await driver.wait(async () => (await driver.findElements(By.css(`${EDITOR} .block-selected-single`))).length === 1, 5_000, 'the image block was not selected');

  const [mainWindow] = visibleWindows(program.pid()) as [string];
  pressKeys(mainWindow, 'ctrl+c');
  const copied = () => commandValue(driver, 'plugin:clipboard-manager|read_text').then(String, () => '');
  await driver.wait(async () => (await copied()).startsWith('!['), 10_000, 'nothing was copied');
  expect(await copied()).toMatch(new RegExp(`^!\\[\\]\\(${join(home, 'pics', 'a.png').replace(/[.\\/]/g, '\\$&')}\\)`));

  pressKeys(mainWindow, 'Escape');
  await driver.findElement(By.xpath(`//*[@data-tiru-view="BlockEditor"]//p[normalize-space()='last']`)).click();
  pressKeys(mainWindow, 'End', 'Return', 'ctrl+v');
  await driver.wait(async () => (await driver.findElements(By.css(`${EDITOR} .milkdown-image-block`))).length === 2, 10_000, 'the paste brought no picture');
  // the paste's paths are looked at once pasting stops
  await driver.sleep(1_000);
  await clickTopBarButton(driver, '● Save');
  await driver.wait(() => readFileSync(path, 'utf8') !== original, 10_000, 'the file was not saved');
  expect(readFileSync(path, 'utf8')).toMatch(/^# Title\n\n!\[\]\(pics\/a\.png\)\n\nlast\n\n!\[\]\(pics\/a\.png\)\n<!-- tiru:image-ratio=[\d.]+ -->\n$/);
});

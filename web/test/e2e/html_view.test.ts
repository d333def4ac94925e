import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, type WebDriver } from 'selenium-webdriver';
import { afterEach, expect, test } from 'vitest';
import { sleep } from './desktop.ts';
import { assetUrlOf, clickTopBarButton, dismissSplash, openByLaunch } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram | undefined;

afterEach(async () => {
  await program?.dispose();
  program = undefined;
});

const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');

async function started(): Promise<RunningProgram> {
  program = await startProgram();
  await dismissSplash(program.driver);
  return program;
}

const open = (path: string): Promise<void> => openByLaunch(program!, path);

// Runs `read` inside the view's frame once `selector` is there; back in the page afterwards.
async function inFrame<T>(driver: WebDriver, selector: string, read: () => Promise<T>): Promise<T> {
  const frame = await driver.wait(async () => (await driver.findElements(By.css('iframe[title="html-view"]')))[0] ?? null, 10_000);
  await driver.switchTo().frame(frame);
  try {
    await driver.wait(async () => (await driver.findElements(By.css(selector))).length > 0, 10_000, `${selector} never showed`);
    return await read();
  } finally {
    await driver.switchTo().defaultContent();
  }
}

// Types at the end of the paragraph as the web view's editing does (a paragraph itself takes no keys).
async function typeAtEnd(driver: WebDriver, text: string): Promise<void> {
  await driver.executeScript(
    `const p = document.getElementById('para'); document.body.focus(); const range = document.createRange();
     range.selectNodeContents(p); range.collapse(false); const s = getSelection(); s.removeAllRanges(); s.addRange(range);
     document.execCommand('insertText', false, arguments[0]);`,
    text,
  );
}

test('a hostile page reaches neither the page, the commands, other local files nor the window', async () => {
  const { driver, dirs } = await started();
  const folder = join(dirs.home, 'site');
  mkdirSync(folder);
  const secret = join(dirs.home, 'secret.txt');
  writeFileSync(secret, 'TOP-SECRET-WORDS');
  const marker = join(dirs.home, 'marker.txt');
  const script = `
    var out = [];
    var show = function (line) { out.push(line); document.getElementById('out').textContent = out.join(' '); };
    try { show('parent:' + parent.document.title); } catch (e) { show('parent:blocked'); }
    try { show('top:' + top.location.href); } catch (e) { show('top-read:blocked'); }
    try { top.location.href = 'tiru://localhost/index.html?hijacked=1'; } catch (e) { show('top-set:blocked'); }
    fetch('tiru://localhost/__ipc/write_text_file', { method: 'POST', body: JSON.stringify({ path: ${JSON.stringify(marker)}, content: 'ran' }) })
      .then(function (r) { show('post:' + r.status); }, function () { show('post:failed'); });
    fetch(${JSON.stringify(assetUrlOf(secret))}).then(function (r) { return r.text(); })
      .then(function (t) { show('fetch:' + t); }, function () { show('fetch:failed'); });
    var frame = document.createElement('iframe');
    frame.src = ${JSON.stringify(assetUrlOf(join(folder, 'inner.html')))};
    document.body.appendChild(frame);`;
  writeFileSync(join(folder, 'inner.html'), `<script>fetch(${JSON.stringify(assetUrlOf(secret))}).then(function (r) { return r.text(); }).then(function (t) { parent.postMessage(t, '*'); })</script>`);
  const page = join(folder, 'hostile.html');
  writeFileSync(page, `<!doctype html><html><head><title>H</title></head><body><p id="out">start</p><script>${script}</script></body></html>`);

  await open(page);
  const results = await inFrame(driver, '#out', async () => {
    await driver.wait(async () => ((await driver.findElement(By.id('out')).getText()).match(/post:|fetch:/g) ?? []).length === 2, 10_000);
    return driver.findElement(By.id('out')).getText();
  });
  expect(results).toContain('parent:blocked');
  expect(results).toContain('fetch:failed');
  expect(results).not.toContain('post:200');
  expect(results).not.toContain('TOP-SECRET');
  await sleep(1000);
  expect(existsSync(marker)).toBe(false);
  expect(await driver.getCurrentUrl()).not.toContain('hijacked');
  expect(await driver.findElements(By.css('[data-tiru-topbar]'))).toHaveLength(1);
});

test('an in-place edit is saved, comes back on reopening, and an outside change is never overwritten', async () => {
  const { driver, dirs } = await started();
  writeFileSync(join(dirs.home, 'pic.png'), PNG);
  const path = join(dirs.home, 'notes.html');
  const original = '<!DOCTYPE html>\n<html><head><title>N</title></head><body><p id="para">Hello</p><img id="pic" src="pic.png"></body></html>\n';
  writeFileSync(path, original);
  await open(path);
  const width = await inFrame(driver, '#pic', async () => {
    await driver.wait(async () => (await driver.executeScript('return document.getElementById("pic").naturalWidth;')) === 1, 10_000);
    return driver.executeScript('return document.getElementById("pic").naturalWidth;');
  });
  expect(width).toBe(1);

  await clickTopBarButton(driver, 'Edit');
  await inFrame(driver, 'body[contenteditable="true"] #para', () => typeAtEnd(driver, ' world'));
  await clickTopBarButton(driver, '● Save');
  await driver.wait(() => readFileSync(path, 'utf8').includes('Hello world'), 10_000, 'the edit was not saved');
  const saved = readFileSync(path, 'utf8');
  expect(saved.startsWith('<!DOCTYPE html>\n')).toBe(true);
  expect(saved).toContain('src="pic.png"');
  expect(saved).not.toMatch(/tiru|contenteditable|asset:/);

  await program!.restart();
  await dismissSplash(program!.driver);
  await open(path);
  const reopened = await inFrame(program!.driver, '#para', () => program!.driver.findElement(By.id('para')).getText());
  expect(reopened).toBe('Hello world');

  const d = program!.driver;
  await clickTopBarButton(d, 'Edit');
  await inFrame(d, 'body[contenteditable="true"] #para', () => typeAtEnd(d, ' again'));
  writeFileSync(path, '<p>changed outside</p>');
  await clickTopBarButton(d, '● Save');
  await d.wait(async () => (await d.findElements(By.css('[data-tiru-save-notice]'))).length > 0, 10_000, 'no conflict message');
  expect(await d.findElement(By.css('[data-tiru-save-notice]')).getText()).toContain('Another app changed this file');
  expect(readFileSync(path, 'utf8')).toBe('<p>changed outside</p>');
  const kept = await inFrame(d, '#para', () => d.findElement(By.id('para')).getText());
  expect(kept).toContain('again');
});

import { chmodSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, type WebDriver } from 'selenium-webdriver';
import { afterEach, expect, test } from 'vitest';
import { plainOf } from '../browser/block_editor_page.ts';
import { clickTopBarButton, commandValue, dismissSplash, openByLaunch } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram | undefined;

afterEach(async () => {
  await program?.dispose();
  program = undefined;
});

const ORIGINAL = '# Plan\n\nfrom disk\n';

const EDITOR = '[data-tiru-view="BlockEditor"] .ProseMirror';

// The file text with `text` typed at the end of its last line.
const withTyped = (text: string) => ORIGINAL.replace(/\n$/, `${text}\n`);

// The text of the editor's top-level blocks, one per line (as `plainOf` gives it).
async function editorText(driver: WebDriver): Promise<string | null> {
  return driver.executeScript(`
    const root = document.querySelector(arguments[0]);
    if (!root) return null;
    const blocks = Array.from(root.children).filter((child) => !child.matches('.tiru-page-title-placeholder')).map((child) => child.textContent ?? '');
    while (blocks.length > 0 && blocks[blocks.length - 1] === '') blocks.pop();
    return blocks.join('\\n');`, EDITOR);
}

async function attribute(driver: WebDriver, selector: string, name: string): Promise<string | null> {
  return driver.executeScript(`return document.querySelector(arguments[0])?.getAttribute(arguments[1]) ?? null;`, selector, name);
}

async function present(driver: WebDriver, selector: string): Promise<boolean> {
  return (await driver.findElements(By.css(selector))).length > 0;
}

// A fresh program with one Markdown file open; answers the file's path.
async function openFile(name: string): Promise<string> {
  program = await startProgram();
  const path = join(program.dirs.home, name);
  writeFileSync(path, ORIGINAL);
  await dismissSplash(program.driver);
  await openAgain(path);
  return path;
}

const openAgain = (path: string): Promise<void> => openByLaunch(program!, path);

// Edit mode on, the text typed at the end, and the draft protected.
async function typeAtEnd(text: string): Promise<void> {
  const driver = program!.driver;
  if (!(await present(driver, EDITOR))) await clickTopBarButton(driver, 'Edit');
  await driver.wait(() => present(driver, EDITOR), 10_000, 'no block editor');
  const editor = await driver.findElement(By.css(EDITOR));
  await driver.executeScript('const root = arguments[0]; root.focus(); const range = document.createRange(); range.selectNodeContents(root.lastElementChild); range.collapse(false); const selection = getSelection(); selection.removeAllRanges(); selection.addRange(range);', editor);
  await driver.sleep(100);
  await editor.sendKeys(text);
  await driver
    .wait(async () => (await attribute(driver, '[data-save-state]', 'data-save-state')) === 'draft-protected', 10_000)
    .catch(async () => {
      const state = await attribute(driver, '[data-save-state]', 'data-save-state');
      throw new Error(`the draft was not protected: badge ${state}, editor ${JSON.stringify(await editorText(driver))}`);
    });
}

async function save(): Promise<void> {
  await clickTopBarButton(program!.driver, '● Save');
}

async function noticeText(driver: WebDriver): Promise<string> {
  await driver.wait(() => present(driver, '[data-tiru-save-notice]'), 10_000, 'no save notice');
  return driver.findElement(By.css('[data-tiru-save-notice]')).getText();
}

test('an edit killed before saving is offered again at the next start and restores the text', async () => {
  const path = await openFile('killed.md');
  await typeAtEnd('typed before the kill');
  process.kill(program!.pid(), 'SIGKILL');
  await program!.restart();
  await dismissSplash(program!.driver);
  await openAgain(path);
  const driver = program!.driver;
  await driver.wait(() => present(driver, '[data-tiru-file-draft-recovery="offered"]'), 10_000, 'no recovery offer');
  expect(await editorText(driver)).toBe(plainOf(withTyped('typed before the kill')));
  expect(readFileSync(path, 'utf8')).toBe(ORIGINAL);
});

test('typing taken back with Backspace leaves no draft to offer at the next start', async () => {
  const path = await openFile('undone.md');
  const driver = program!.driver;
  await typeAtEnd('oops');
  await driver.findElement(By.css(EDITOR)).sendKeys('\uE003'.repeat('oops'.length));
  await driver.wait(async () => (await attribute(driver, '[data-save-state]', 'data-save-state')) === 'clean', 10_000, 'the badge did not go back to clean');
  await driver.sleep(500);
  process.kill(program!.pid(), 'SIGKILL');
  await program!.restart();
  await dismissSplash(program!.driver);
  await openAgain(path);
  await program!.driver.sleep(500);
  expect(await present(program!.driver, '[data-tiru-file-draft-recovery]')).toBe(false);
});

test('after Load disk, a later change on disk is what a focus refresh shows', async () => {
  const path = await openFile('reloaded.md');
  const driver = program!.driver;
  await typeAtEnd('mine');
  writeFileSync(path, '# Plan\n\nanother program\n');
  await save();
  await driver.wait(() => present(driver, '[data-tiru-save-conflict="external"]'), 10_000, 'no conflict bar');
  await (await driver.findElements(By.css('[data-tiru-save-conflict="external"] button')))[1]!.click();
  await driver.wait(async () => (await editorText(driver)) === plainOf('# Plan\n\nanother program\n'), 10_000, 'Load disk did not load');

  writeFileSync(path, '# Plan\n\nnewer still\n');
  await driver.executeScript("window.dispatchEvent(new Event('focus'));");
  await driver.wait(async () => (await editorText(driver)) === plainOf('# Plan\n\nnewer still\n'), 10_000, 'the focus refresh did not show the disk');
  expect(await present(driver, '[data-tiru-file-draft-recovery]')).toBe(false);
});

test('a change from outside raises the conflict bar; Overwrite writes and keeps the other version as a snapshot', async () => {
  const path = await openFile('shared.md');
  const driver = program!.driver;
  await typeAtEnd('mine');
  const other = '# Plan\n\nwritten by another program\n';
  writeFileSync(path, other);
  await save();
  await driver.wait(() => present(driver, '[data-tiru-save-conflict="external"]'), 10_000, 'no conflict bar');
  expect(readFileSync(path, 'utf8')).toBe(other);

  const buttons = await driver.findElements(By.css('[data-tiru-save-conflict="external"] button'));
  expect(buttons).toHaveLength(4);
  await buttons[3]!.click();
  await driver.wait(() => readFileSync(path, 'utf8') === withTyped('mine'), 10_000, 'Overwrite did not write');
  await driver.wait(async () => !(await present(driver, '[data-tiru-save-conflict]')), 5_000, 'the bar stayed');

  const versions = (await commandValue(driver, 'list_file_versions', { path })) as Array<{ id: string }>;
  const texts = await Promise.all(
    versions.map(async (entry) => Buffer.from((await commandValue(driver, 'read_file_version', { path, versionId: entry.id })) as number[]).toString('utf8')),
  );
  expect(texts).toContain(other);
});

test('a read-only file and a file deleted from outside: clear messages, nothing lost', async () => {
  const path = await openFile('locked.md');
  const driver = program!.driver;
  await typeAtEnd('kept');
  chmodSync(path, 0o444);
  await save();
  expect(await noticeText(driver)).toMatch(/只读|read-only/);
  expect(readFileSync(path, 'utf8')).toBe(ORIGINAL);
  expect(await editorText(driver)).toBe(plainOf(withTyped('kept')));
  expect(await attribute(driver, '[data-save-state]', 'data-save-state')).toBe('failed');

  chmodSync(path, 0o644);
  rmSync(path);
  await save();
  await driver.wait(async () => /删除|deleted/.test(await noticeText(driver)), 10_000, 'no clear text for the deleted file');
  expect(await editorText(driver)).toBe(plainOf(withTyped('kept')));
  const draft: string | null = await driver.executeScript(
    "return localStorage.getItem('tiru.protected-document-draft.v2:' + encodeURIComponent('markdown:' + arguments[0]));",
    path,
  );
  expect(JSON.parse(draft!)).toMatchObject({ content: withTyped('kept') });
});

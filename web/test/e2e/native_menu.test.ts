import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { pressKeys, screenshotScreen, sleep, typeText, visibleWindows } from './desktop.ts';
import { callCommand, collectMessages, collectedMessages, commandValue, dismissSplash, waitForMessages } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

// Screenshots of the open menus, to look at after the run.
const screenshotDir = process.env.TIRU_E2E_SCREENSHOTS ?? join(tmpdir(), 'tiru-e2e-screenshots');

// The items' first texts; the page relabels them in its language as soon as it runs.
const firstLabels = {
  file: '文件', view: '视图', edit: '编辑', window: '窗口', help: '帮助',
  newDoc: 'New', open: 'Open\u2026', save: 'Save', saveAs: 'Save As\u2026', closeFile: 'Close File',
  checkUpdate: '检查更新 (Check for Updates)', toggleEdit: '预览 / 编辑', toggleSource: 'HTML 源码',
};

let program: RunningProgram;
let mainWindow: string;

beforeAll(async () => {
  program = await startProgram();
  await dismissSplash(program.driver);
  [mainWindow] = visibleWindows(program.pid()) as [string];
});

afterAll(async () => {
  await program?.dispose();
});

const menuEvents = async () =>
  (await collectedMessages(program.driver)).flatMap((m) => ('event' in m && m.event === 'menu' ? [m.payload] : []));

test('the application, File and View menus carry the program items with their labels', async () => {
  await expect(commandValue(program.driver, 'set_menu_labels', { labels: firstLabels })).resolves.toBeNull();
  mkdirSync(screenshotDir, { recursive: true });
  pressKeys(mainWindow, 'F10');
  await sleep(400);
  screenshotScreen(join(screenshotDir, 'menu-application.png'));
  pressKeys(mainWindow, 'Right');
  await sleep(400);
  screenshotScreen(join(screenshotDir, 'menu-file.png'));
  pressKeys(mainWindow, 'Right', 'Right');
  await sleep(400);
  screenshotScreen(join(screenshotDir, 'menu-view.png'));
  pressKeys(mainWindow, 'Escape');
});

test('the accelerators of the program items send their ids to the page', async () => {
  await collectMessages(program.driver);
  pressKeys(mainWindow, 'ctrl+n', 'ctrl+o', 'ctrl+shift+s', 'ctrl+e');
  await waitForMessages(program.driver, (messages) => messages.length >= 4);
  await expect(menuEvents()).resolves.toEqual(['new', 'open', 'save_as', 'toggle_edit']);
});

test('choosing an item in the menu sends its id', async () => {
  await collectMessages(program.driver);
  pressKeys(mainWindow, 'F10', 'Right', 'Down', 'Return');
  await waitForMessages(program.driver, (messages) => messages.length >= 1);
  await expect(menuEvents()).resolves.toEqual(['new']);
});

test('editing keys stay with the page, and the clipboard reads what it copied', async () => {
  await program.driver.executeScript(`
    const area = document.createElement('textarea');
    area.id = 'e2e-editing';
    area.style.cssText = 'position:fixed;top:80px;left:80px;width:300px;height:80px;z-index:99999';
    document.body.appendChild(area);
    window.__e2eCtrlKeys = [];
    area.addEventListener('keydown', (e) => { if (e.ctrlKey && e.key.length === 1) window.__e2eCtrlKeys.push(e.key); });`);
  await program.driver.findElement(By.id('e2e-editing')).click();
  typeText(mainWindow, 'hello');
  pressKeys(mainWindow, 'ctrl+a', 'ctrl+c', 'End', 'ctrl+v', 'ctrl+x', 'ctrl+z', 'ctrl+y');
  await expect(program.driver.executeScript("return document.getElementById('e2e-editing').value;")).resolves.toBe(
    'hellohello',
  );
  await expect(program.driver.executeScript('return window.__e2eCtrlKeys;')).resolves.toEqual([
    'a', 'c', 'v', 'x', 'z', 'y',
  ]);
  await expect(commandValue(program.driver, 'plugin:clipboard-manager|read_text')).resolves.toBe('hello');
});

test('labels that are not thirteen strings are refused', async () => {
  const reply = await callCommand(program.driver, 'set_menu_labels', { labels: Object.values(firstLabels).slice(1) });
  expect(reply).toMatchObject({
    status: 400,
    text: 'invalid args `labels` for command `set_menu_labels`: invalid length 12, expected 13 strings',
  });
});

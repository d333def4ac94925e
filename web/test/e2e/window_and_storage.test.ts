import { By, until } from 'selenium-webdriver';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { visibleWindows, windowName } from './desktop.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram;

beforeAll(async () => {
  program = await startProgram();
});

afterAll(async () => {
  await program?.dispose();
});

// The titles of the windows shown now; one that closes while they are read is left out.
const windowNames = (pid: number) => visibleWindows(pid).map(windowName).filter((name) => name !== null);

test('the main window opens at the configured size, with no title, showing the page', async () => {
  const rect = await program.driver.manage().window().getRect();
  expect([rect.width, rect.height]).toEqual([1180, 760]);
  expect(windowNames(program.pid())).toEqual(['']);
  const heading = await program.driver.wait(until.elementLocated(By.css('#root h1')), 10_000);
  await expect(heading.getText()).resolves.toBe('Welcome to Harnic Tiru');

  await program.driver.manage().window().setRect({ width: 300, height: 200 });
  const smallest = await program.driver.manage().window().getRect();
  expect(smallest.width).toBeGreaterThanOrEqual(640);
  expect(smallest.height).toBeGreaterThanOrEqual(440);
});

test('local storage and IndexedDB written by the page survive a restart', async () => {
  await program.driver.executeAsyncScript(`
    const done = arguments[0];
    localStorage.setItem('tiru.e2e', 'kept');
    const open = indexedDB.open('e2e', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('kv');
    open.onsuccess = () => {
      const tx = open.result.transaction('kv', 'readwrite');
      tx.objectStore('kv').put('kept too', 'record');
      tx.oncomplete = () => done();
    };`);

  await program.restart();

  const stored = await program.driver.executeAsyncScript(`
    const done = arguments[0];
    const local = localStorage.getItem('tiru.e2e');
    const open = indexedDB.open('e2e', 1);
    open.onsuccess = () => {
      const get = open.result.transaction('kv').objectStore('kv').get('record');
      get.onsuccess = () => done([local, get.result]);
    };`);
  expect(stored).toEqual(['kept', 'kept too']);
});

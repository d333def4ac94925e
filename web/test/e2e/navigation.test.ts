import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { dismissSplash, mediaBase } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram;

beforeAll(async () => {
  program = await startProgram();
  await dismissSplash(program.driver);
});

afterAll(async () => {
  await program?.dispose();
});

function openedUrls(): string[] {
  const log = program.dirs.openedUrls;
  return existsSync(log) ? readFileSync(log, 'utf8').trim().split('\n') : [];
}

async function waitForOpened(count: number): Promise<string[]> {
  const deadline = Date.now() + 10_000;
  while (openedUrls().length < count && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
  return openedUrls();
}

test('web and mail links go to the system opener; the page stays', async () => {
  await program.driver.executeScript(`
    for (const href of ['https://example.com/a', 'mailto:someone@example.com', 'ftp://example.com/x']) {
      const link = document.createElement('a');
      link.href = href;
      document.body.appendChild(link);
      link.click();
    }
    const popup = document.createElement('a');
    popup.id = 'popup';
    popup.href = 'https://example.com/new-window';
    popup.target = '_blank';
    popup.textContent = 'new window';
    document.body.appendChild(popup);`);
  await program.driver.findElement(By.id('popup')).click(); // a real click: pop-ups need a user gesture

  await expect(waitForOpened(3)).resolves.toEqual([
    'https://example.com/a',
    'mailto:someone@example.com',
    'https://example.com/new-window',
  ]);
  await expect(program.driver.getCurrentUrl()).resolves.toBe('tiru://localhost/index.html');
  await expect(program.driver.getAllWindowHandles()).resolves.toHaveLength(1);
});

test('the top frame does not leave our origin when a script sends it elsewhere', async () => {
  // Pages that answer (the loopback media server) and addresses that do not.
  const page = join(program.dirs.root, 'elsewhere.html');
  writeFileSync(page, '<!doctype html><title>elsewhere</title>');
  const answering = (await mediaBase(program.driver)) + encodeURIComponent(page);
  for (const target of [answering, 'http://127.0.0.1:9/elsewhere']) {
    await program.driver.executeScript('location.href = arguments[0];', target);
    await new Promise((r) => setTimeout(r, 1000));
    await expect(program.driver.getCurrentUrl()).resolves.toBe('tiru://localhost/index.html');
  }
  await expect(program.driver.getCurrentUrl()).resolves.toBe('tiru://localhost/index.html');
  await expect(program.driver.executeScript('return typeof window.__TIRU_IPC__')).resolves.toBe('object');
});

import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { choosePath, hasEnded, newWindow, pressKeys, visibleWindows, waitUntil } from './desktop.ts';
import { clickTopBarButton, dismissSplash, fileLabel } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

// Screenshots of what each open shows, to look at after the run.
const screenshotDir = process.env.TIRU_E2E_SCREENSHOTS ?? join(tmpdir(), 'tiru-e2e-screenshots');

interface Fixture {
  name: string;
  bytes: Uint8Array;
  view: string;
  encoding: string | null;
  shows: string;
}

const utf16le = (text: string) => {
  const bytes = new Uint8Array(2 + text.length * 2);
  bytes.set([0xff, 0xfe]);
  for (let i = 0; i < text.length; i++) bytes.set([text.charCodeAt(i) & 0xff, text.charCodeAt(i) >> 8], 2 + i * 2);
  return bytes;
};

const fixtures: Fixture[] = [
  {
    name: 'notes.md',
    bytes: new TextEncoder().encode('# Field notes\n\nA *Markdown* file opened by the program.\n'),
    view: 'MarkdownReader',
    encoding: null,
    shows: 'A Markdown file opened by the program.',
  },
  {
    name: 'wide.txt',
    bytes: utf16le('UTF-16 text: 你好, Tiru\n'),
    view: 'MarkdownReader',
    encoding: 'UTF-16LE',
    shows: 'UTF-16 text: 你好, Tiru',
  },
  {
    // Valid UTF-8, but NUL bytes make it binary.
    name: 'dump.log',
    bytes: Uint8Array.from({ length: 100 }, (_, i) => i % 128),
    view: 'CodeView',
    encoding: 'binary',
    shows: '00000000  00 01 02 03 04 05 06 07  08 09 0a 0b 0c 0d 0e 0f  |................|',
  },
  {
    // A real program: neither read takes it as text, so its head comes through the asset scheme.
    name: 'program.log',
    bytes: readFileSync('/bin/true'),
    view: 'CodeView',
    encoding: 'binary',
    shows: '00000000  7f 45 4c 46',
  },
];

function writeFixtures(dir: string): void {
  for (const fixture of fixtures) writeFileSync(join(dir, fixture.name), fixture.bytes);
}

// What the document area shows: the view's name and text, and the read-only notice.
async function shown(driver: WebDriver): Promise<{ view: string | null; text: string; encoding: string | null; message: string | null }> {
  return driver.executeScript(`
    const view = document.querySelector('[data-tiru-view]');
    return {
      view: view?.getAttribute('data-tiru-view') ?? null,
      text: view ? (view.value ?? view.textContent) : '',
      encoding: document.querySelector('[data-tiru-encoding-readonly]')?.getAttribute('data-tiru-encoding-readonly') ?? null,
      message: document.querySelector('.tiru-message')?.textContent ?? null,
    };`);
}

async function expectShown(driver: WebDriver, fixture: Fixture, screenshot: string): Promise<void> {
  await driver.wait(async () => (await fileLabel(driver)) === fixture.name, 10_000, `${fixture.name} was not opened`);
  // A view whose code loads on first use appears a moment after the file's name.
  await driver.wait(async () => (await shown(driver)).view !== null, 10_000, `${fixture.name} shows no view`);
  const now = await shown(driver);
  expect(now).toMatchObject({ view: fixture.view, encoding: fixture.encoding, message: null });
  expect(now.text).toContain(fixture.shows);
  // The screenshot is of the last painted frame: let the page paint what it now holds.
  await driver.executeAsyncScript('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));');
  mkdirSync(screenshotDir, { recursive: true });
  writeFileSync(join(screenshotDir, screenshot), await driver.takeScreenshot(), 'base64');
}

// Chooses a file in the system's open dialog, as a user types it.
async function chooseInOpenDialog(program: RunningProgram, path: string): Promise<void> {
  const before = visibleWindows(program.pid());
  await clickTopBarButton(program.driver, 'Open');
  const chooser = await newWindow(program.pid(), before);
  await choosePath(program.pid(), chooser, path);
}

describe('opening documents in the program', () => {
  let program: RunningProgram;

  beforeAll(async () => {
    program = await startProgram();
    writeFixtures(program.dirs.home);
    await dismissSplash(program.driver);
  });

  afterAll(async () => {
    await program?.dispose();
  });

  test('a second launch with a path opens it in the running program', async () => {
    for (const fixture of fixtures) {
      await expect(program.launchAgain([join(program.dirs.home, fixture.name)])).resolves.toBe(0);
      await expectShown(program.driver, fixture, `handover-${fixture.name}.png`);
    }
  });

  test('the open dialog route opens what was chosen and lists it', async () => {
    for (const fixture of fixtures) {
      await chooseInOpenDialog(program, join(program.dirs.home, fixture.name));
      await expectShown(program.driver, fixture, `dialog-${fixture.name}.png`);
    }
    const recent: Array<{ path: string }> = await program.driver.executeScript("return JSON.parse(localStorage.getItem('velt.recent'));");
    expect(recent.map((entry) => entry.path).sort()).toEqual(fixtures.map((fixture) => join(program.dirs.home, fixture.name)).sort());
  });
});

describe('quitting', () => {
  let program: RunningProgram;

  beforeAll(async () => {
    program = await startProgram();
    await dismissSplash(program.driver);
  });

  afterAll(async () => {
    await program?.dispose();
  });

  test('Ctrl+Q with no unsaved edits quits the program', async () => {
    const pid = program.pid();
    pressKeys(visibleWindows(pid)[0]!, 'ctrl+q');
    await waitUntil(() => hasEnded(pid), 'the program to end');
  });
});

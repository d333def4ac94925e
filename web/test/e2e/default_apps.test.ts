import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { By, type WebDriver } from 'selenium-webdriver';
import { afterEach, expect, test } from 'vitest';
import { callCommand, commandValue, dismissSplash } from './page.ts';
import { repoRoot, startProgram, testProgram, type ProgramDirs, type RunningProgram } from './program.ts';

let program: RunningProgram | undefined;

afterEach(async () => {
  await program?.dispose();
  program = undefined;
});

const OWN_ENTRY = 'com.quob.harnicvelt.desktop';
const NOTES_ENTRY = 'notes.test.desktop';

const gioDefault = (dirs: ProgramDirs, mime: string): string =>
  execFileSync('gio', ['mime', mime], { env: { ...process.env, ...dirs.env }, encoding: 'utf8' }).split('\n')[0]!;

// Our desktop entry, and a notes application that is the default for Markdown before we are.
function desktopWithEntry(dirs: ProgramDirs): void {
  const env = { ...process.env, ...dirs.env };
  execFileSync('bash', [join(repoRoot, 'scripts/install_desktop_entry.sh'), testProgram], { env });
  const applications = join(dirs.env.XDG_DATA_HOME!, 'applications');
  mkdirSync(applications, { recursive: true });
  writeFileSync(join(applications, NOTES_ENTRY), '[Desktop Entry]\nType=Application\nName=Test Notes\nExec=true %U\nMimeType=text/markdown;\n');
  execFileSync('gio', ['mime', 'text/markdown', NOTES_ENTRY], { env });
}

async function startEnglish(prepare?: (dirs: ProgramDirs) => void): Promise<WebDriver> {
  program = await startProgram(testProgram, undefined, prepare);
  const driver = program.driver;
  await dismissSplash(driver);
  // The introduction may have been offered to the page before the reload: it comes again after it.
  await driver.executeScript(
    "localStorage.setItem('velt.lang', 'en'); localStorage.setItem('velt.lastSplash', String(Date.now())); localStorage.removeItem('tiru:default-open-intro:v1'); location.reload();",
  );
  await dismissSplash(driver);
  return driver;
}

const shown = async (driver: WebDriver, css: string) => (await driver.findElements(By.css(css))).length > 0;

async function openFromSettings(driver: WebDriver): Promise<void> {
  await driver.findElement(By.css('[data-tiru-settings-button]')).click();
  await driver.findElement(By.css('[data-tiru-settings-row="default-apps"] button')).click();
  await driver.wait(() => shown(driver, '.tiru-dop-dialog'), 5_000, 'no dialog');
}

const dialogText = (driver: WebDriver): Promise<string> => driver.findElement(By.css('.tiru-dop-dialog')).getText();

async function drop(driver: WebDriver, paths: string[]): Promise<unknown> {
  const uriList = paths.map((path) => pathToFileURL(path).href).join('\r\n') + '\r\n';
  return commandValue(driver, 'e2e_drop_uri_list', { uriList, x: 300, y: 200 });
}

test('without our desktop entry: the dialog says so and no introduction appears', async () => {
  const driver = await startEnglish();
  await driver.sleep(4_000);
  expect(await shown(driver, '.tiru-dop-dialog')).toBe(false);
  await openFromSettings(driver);
  await driver.wait(async () => (await dialogText(driver)).includes("This build can't change default apps."), 5_000);
  expect(await driver.findElements(By.css('[data-tiru-dop-group]'))).toHaveLength(0);
});

test('with the entry: Markdown switches to us and back to the handler before; repeated drops open files and nudge', async () => {
  const driver = await startEnglish(desktopWithEntry);
  const dirs = program!.dirs;
  expect(gioDefault(dirs, 'text/markdown')).toContain(NOTES_ENTRY);

  // The introduction comes by itself once; "Not now" leaves everything as it was.
  await driver.wait(() => shown(driver, '.tiru-dop-dialog'), 10_000, 'no introduction');
  expect(await dialogText(driver)).toContain('Open these files with Tiru by default?');
  expect(await dialogText(driver)).not.toMatch(/macOS|Windows/);
  await driver.findElement(By.css('.tiru-dop-dialog .tiru-dialog-buttons button')).click();

  await openFromSettings(driver);
  await driver.wait(async () => (await dialogText(driver)).includes('Currently opens in Test Notes'), 5_000);
  await driver.findElement(By.css('[data-tiru-dop-group="markdown"] input')).click();
  await driver.wait(async () => (await dialogText(driver)).includes('uncheck to go back to Test Notes'), 10_000);
  expect(gioDefault(dirs, 'text/markdown')).toContain(OWN_ENTRY);
  await driver.findElement(By.css('[data-tiru-dop-group="markdown"] input')).click();
  await driver.wait(async () => (await dialogText(driver)).includes('Currently opens in Test Notes'), 10_000);
  expect(gioDefault(dirs, 'text/markdown')).toContain(NOTES_ENTRY);
  await driver.findElement(By.css('.tiru-dop-dialog .tiru-dialog-buttons button')).click();

  const notes = join(dirs.home, 'notes');
  mkdirSync(notes);
  const files = ['a.md', 'b.markdown', 'c.md'].map((name) => join(notes, name));
  for (const file of files) writeFileSync(file, `# ${file}\n`);
  for (const file of files) {
    expect(await drop(driver, [file])).toBe(true);
    await driver.wait(
      async () => ((await driver.executeScript("return localStorage.getItem('velt.recent') ?? ''")) as string).includes(JSON.stringify(file).slice(1, -1)),
      10_000,
      `${file} was not opened`,
    );
  }
  await driver.wait(() => shown(driver, '[data-tiru-dop-nudge]'), 10_000, 'no nudge');
  expect(await driver.findElement(By.css('[data-tiru-dop-nudge]')).getText()).toContain('Dragging Notes / Markdown into Tiru a lot?');

  // A dropped folder joins the sidebar's folders.
  expect(await drop(driver, [notes])).toBe(true);
  await driver.wait(
    async () => ((await driver.executeScript("return localStorage.getItem('velt.folders') ?? ''")) as string).includes(JSON.stringify(notes).slice(1, -1)),
    10_000,
    'the folder was not linked',
  );
});

test('dropped lists without a local file (NUL, bytes that are not UTF-8, web addresses) are left alone', async () => {
  const driver = await startEnglish();
  for (const uriList of ['file:///tmp/a%00b.md\r\n', 'file:///tmp/bad%FF.md\r\n', 'https://example.org/notes.md\r\n', 'plain dragged text']) {
    expect(await commandValue(driver, 'e2e_drop_uri_list', { uriList, x: 10, y: 10 })).toBe(false);
  }
  // Still answering.
  expect(await commandValue(driver, 'has_native_chrome')).toBe(true);
});

interface ExtState {
  ext: string;
  tiru: boolean;
  current: string | null;
}
type Status = { mode: string; groups: Array<{ id: string; exts: ExtState[] }> };

const extState = (status: Status, ext: string): ExtState => status.groups.flatMap((group) => group.exts).find((entry) => entry.ext === ext)!;

function installEntryOnly(dirs: ProgramDirs): void {
  execFileSync('bash', [join(repoRoot, 'scripts/install_desktop_entry.sh'), testProgram], { env: { ...process.env, ...dirs.env } });
}

test("Debian's own applications as the defaults before: named by their display names, and given back exactly", async () => {
  const handlers = { 'image/png': 'display-im6.q16.desktop', 'application/pdf': 'chromium.desktop' };
  program = await startProgram(testProgram, undefined, (dirs) => {
    installEntryOnly(dirs);
    for (const [mime, entry] of Object.entries(handlers)) execFileSync('gio', ['mime', mime, entry], { env: { ...process.env, ...dirs.env } });
  });
  const { driver, dirs } = program;
  await dismissSplash(driver);
  const before = (await commandValue(driver, 'default_open_status')) as Status;
  expect(before.mode).toBe('linux');
  expect(extState(before, 'png').current).toBe('ImageMagick (color depth=q16)');
  expect(extState(before, 'pdf').current).toBe('Chromium Web Browser');

  for (const group of ['image', 'pdf']) await commandValue(driver, 'default_open_apply', { group, enable: true });
  expect(gioDefault(dirs, 'image/png')).toContain(OWN_ENTRY);
  expect(gioDefault(dirs, 'application/pdf')).toContain(OWN_ENTRY);
  for (const group of ['image', 'pdf']) await commandValue(driver, 'default_open_apply', { group, enable: false });
  for (const [mime, entry] of Object.entries(handlers)) expect(gioDefault(dirs, mime)).toContain(`: ${entry}`);
});

test('a damaged mimeapps.list is read as the desktop reads it; one that is a folder stays one and nothing counts as ours', async () => {
  let lists = '';
  program = await startProgram(testProgram, undefined, (dirs) => {
    installEntryOnly(dirs);
    const applications = join(dirs.env.XDG_DATA_HOME!, 'applications');
    writeFileSync(join(applications, NOTES_ENTRY), '[Desktop Entry]\nType=Application\nName=Test Notes\nExec=true %U\nMimeType=text/markdown;\n');
    lists = join(dirs.env.XDG_CONFIG_HOME!, 'mimeapps.list');
    writeFileSync(lists, `garbage without a group\n[Default Applications]\n=\ntext/markdown=${NOTES_ENTRY}\n[[[broken\nimage/png\n`);
  });
  const { driver, dirs } = program;
  await dismissSplash(driver);
  const status = (await commandValue(driver, 'default_open_status')) as Status;
  const gioSays = gioDefault(dirs, 'text/markdown');
  expect(extState(status, 'md').current === 'Test Notes').toBe(gioSays.includes(NOTES_ENTRY));

  rmSync(lists);
  mkdirSync(lists);
  await expect(commandValue(driver, 'default_open_status')).resolves.toMatchObject({ mode: 'linux' });
  // Either a failure the dialog shows, or the status as the desktop now reads it: not ours.
  const reply = await callCommand(driver, 'default_open_apply', { group: 'markdown', enable: true });
  if (reply.status === 200) expect(extState(JSON.parse(reply.text) as Status, 'md').tiru).toBe(gioDefault(dirs, 'text/markdown').includes(OWN_ENTRY));
  else expect(reply.text.length).toBeGreaterThan(0);
  expect(statSync(lists).isDirectory()).toBe(true);
  expect(readdirSync(lists)).toEqual([]);
});

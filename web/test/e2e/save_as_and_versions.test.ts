import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { strFromU8, unzipSync } from 'fflate';
import { By, until, type WebDriver } from 'selenium-webdriver';
import { afterEach, expect, test } from 'vitest';
import { docx, paragraph } from '../support/docx_files.ts';
import { answerSavePanel, visibleWindows } from './desktop.ts';
import { clickTopBarButton, commandValue, dismissSplash, fileLabel, openByLaunch } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram | undefined;

afterEach(async () => {
  await program?.dispose();
  program = undefined;
});

const FIRST = '# Plan\n\nthe first version\n';
const SECOND = '# Plan\n\nthe second version\n';

async function badge(driver: WebDriver): Promise<string | null> {
  return driver.executeScript("return document.querySelector('[data-save-state]')?.getAttribute('data-save-state') ?? null;");
}

const openInProgram = (path: string): Promise<void> => openByLaunch(program!, path);

// A fresh program with one Markdown file open.
async function programWith(name: string, text: string): Promise<string> {
  program = await startProgram();
  const path = join(program.dirs.home, name);
  writeFileSync(path, text);
  await dismissSplash(program.driver);
  await openInProgram(path);
  return path;
}

// The snapshot store's copies of the file, as text.
async function versionTexts(path: string): Promise<string[]> {
  const driver = program!.driver;
  const versions = (await commandValue(driver, 'list_file_versions', { path })) as Array<{ id: string }>;
  return Promise.all(versions.map(async (entry) => Buffer.from((await commandValue(driver, 'read_file_version', { path, versionId: entry.id })) as number[]).toString('utf8')));
}

// Chooses a save-as target from the top bar and answers the save panel with `target`.
async function saveAsThroughPanel(ext: string, target: string): Promise<void> {
  const driver = program!.driver;
  await clickTopBarButton(driver, 'Save As ▾');
  const item = await driver.wait(until.elementLocated(By.css(`[data-tiru-save-as-target="${ext}"]`)), 5_000);
  const before = visibleWindows(program!.pid());
  await item.click();
  await answerSavePanel(program!.pid(), before, target);
}

// Opens the version history from the top bar's menu and restores its newest entry by double click.
async function restoreNewestVersion(driver: WebDriver): Promise<void> {
  const more = await driver.findElement(By.css('[data-tiru-topbar-actions] button[aria-label="More actions"]'));
  await driver.actions().move({ x: 1, y: 400 }).move({ origin: await driver.findElement(By.css('[data-tiru-topbar]')) }).perform();
  await driver.wait(async () => (await more.getCssValue('opacity')) === '1', 5_000);
  await more.click();
  await (await driver.wait(until.elementLocated(By.xpath("//*[@role='menuitem'][normalize-space()='Version history']")), 5_000)).click();
  const row = await driver.wait(until.elementLocated(By.css('[data-tiru-version-entry] .tiru-versions-when')), 10_000);
  await driver.actions().doubleClick(row).perform();
  await driver.wait(async () => (await driver.findElements(By.css('[data-tiru-version-history]'))).length === 0, 10_000, 'the panel stayed open');
  await driver.wait(async () => (await badge(driver)) === 'draft-protected', 10_000, 'the restored version is not a protected draft');
}

test('an older version restored is a protected draft; the file changes only on Save, and the replaced text becomes a version', async () => {
  program = await startProgram();
  const driver = program.driver;
  const path = join(program.dirs.home, 'history.md');
  writeFileSync(path, FIRST);
  await dismissSplash(driver);
  // A save through the safe write keeps the first text as a snapshot.
  await commandValue(driver, 'safe_write_text_file', { path, content: SECOND, expectedContent: FIRST });
  await openInProgram(path);

  await restoreNewestVersion(driver);
  const shown: string = await driver.executeScript("return document.querySelector('[data-tiru-view=\"BlockEditor\"] .ProseMirror')?.textContent ?? '';");
  expect(shown).toContain('the first version');
  expect(readFileSync(path, 'utf8')).toBe(SECOND);

  await clickTopBarButton(driver, '● Save');
  await driver.wait(() => readFileSync(path, 'utf8') === FIRST, 10_000, 'Save did not write the restored version');
  await expect(versionTexts(path)).resolves.toContain(SECOND);
});

test('an older version of a Word document restored is a protected draft; Save writes it, and the replaced package becomes a version', async () => {
  program = await startProgram();
  const driver = program.driver;
  const path = join(program.dirs.home, 'letter.docx');
  const older = docx({ body: paragraph('The meeting is on Monday.') });
  const newer = docx({ body: paragraph('The meeting is on Friday.') });
  writeFileSync(path, older);
  await dismissSplash(driver);
  await commandValue(driver, 'safe_write_binary_file', { path, data: Array.from(newer), expectedData: Array.from(older) });
  await openInProgram(path);
  const shownWord = (): Promise<string> =>
    driver.executeScript("return document.querySelector('[data-tiru-view=\"DocxView\"][data-tiru-docx-state=\"rendered\"] .tiru-docx-document')?.textContent ?? '';");
  await driver.wait(async () => (await shownWord()).includes('Friday'), 20_000, 'the Word document was not rendered');

  await restoreNewestVersion(driver);
  await driver.wait(async () => (await shownWord()).includes('Monday'), 20_000, 'the restored version is not shown');
  expect(new Uint8Array(readFileSync(path))).toEqual(newer);

  await clickTopBarButton(driver, '● Save');
  await driver.wait(() => strFromU8(unzipSync(readFileSync(path))['word/document.xml']!).includes('on Monday.'), 10_000, 'Save did not write the restored version');
  const versions = (await commandValue(driver, 'list_file_versions', { path })) as Array<{ id: string }>;
  const kept = await Promise.all(versions.map(async (entry) => Uint8Array.from((await commandValue(driver, 'read_file_version', { path, versionId: entry.id })) as number[])));
  expect(kept).toContainEqual(newer);
});

test('a Markdown file saved as Word and as HTML through the save panel: the extension is added and each result opens', async () => {
  const path = await programWith('report.md', '# Report\n\nquarterly numbers\n');
  const driver = program!.driver;
  const home = program!.dirs.home;

  await saveAsThroughPanel('docx', join(home, 'report-word'));
  await driver.wait(async () => (await fileLabel(driver)) === 'report-word.docx', 15_000, 'the Word file was not opened');
  const members = unzipSync(new Uint8Array(readFileSync(join(home, 'report-word.docx'))));
  expect(strFromU8(members['word/document.xml']!)).toContain('quarterly numbers');

  await openInProgram(path);
  await saveAsThroughPanel('html', join(home, 'report-page.html'));
  await driver.wait(async () => (await fileLabel(driver)) === 'report-page.html', 15_000, 'the HTML file was not opened');
  expect(readFileSync(join(home, 'report-page.html'), 'utf8')).toContain('quarterly numbers');
});

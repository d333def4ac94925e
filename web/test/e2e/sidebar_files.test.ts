import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, Key, type WebDriver, type WebElement } from 'selenium-webdriver';
import { afterEach, expect, test } from 'vitest';
import { agentDataFolder } from './agent_data.ts';
import { dismissSplash, fileLabel } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram | undefined;

afterEach(async () => {
  await program?.dispose();
  program = undefined;
});

// A 1x1 PNG.
const PIXEL = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');

function tagFile(files: Record<string, string[]>): string {
  const entries = Object.entries(files).map(([path, tags]) => [path, { tags, name: path.split('/').at(-1), size: -1, mtime: -1 }]);
  return JSON.stringify({ version: 1, tags: [...new Set(Object.values(files).flat())], files: Object.fromEntries(entries) }, null, 2);
}

const tagsOnDisk = (tiruHome: string) => JSON.parse(readFileSync(join(tiruHome, 'tags.json'), 'utf8')) as { tags: string[]; files: Record<string, { tags: string[] }> };

const row = (driver: WebDriver, section: string, path: string): Promise<WebElement> =>
  driver.findElement(By.css(`[data-tiru-section="${section}"] [data-path="${path.replace(/"/g, '\\"')}"]`));

// The program with these recent files and folders in the sidebar.
async function startWith(storage: Record<string, unknown>): Promise<WebDriver> {
  program = await startProgram();
  const driver = program.driver;
  await dismissSplash(driver);
  await driver.executeScript(
    'for (const [key, value] of Object.entries(arguments[0])) localStorage.setItem(key, JSON.stringify(value)); location.reload();',
    storage,
  );
  await dismissSplash(driver);
  await driver.wait(async () => (await driver.findElements(By.css('[data-tiru-sidebar]'))).length > 0, 10_000, 'no sidebar');
  return driver;
}

async function dragOnto(driver: WebDriver, from: WebElement, to: WebElement): Promise<void> {
  await driver.actions().move({ origin: from }).press().move({ origin: from, x: 8, y: 6 }).move({ origin: to, duration: 200 }).release().perform();
}

test('rename and move real files: the open document, its assets and its tags follow, and undo puts them back', async () => {
  const driver0 = await startWith({});
  const dirs = program!.dirs;
  const notes = join(dirs.home, 'notes');
  const archive = join(dirs.home, 'archive');
  mkdirSync(join(notes, 'plan.assets'), { recursive: true });
  mkdirSync(archive);
  const plan = join(notes, 'plan.md');
  writeFileSync(plan, '# Plan\n\n![pixel](plan.assets/pixel.png)\n');
  writeFileSync(join(notes, 'plan.assets', 'pixel.png'), PIXEL);
  writeFileSync(join(dirs.tiruHome, 'tags.json'), tagFile({ [plan]: ['work'] }));
  await driver0.executeScript(
    'localStorage.setItem("velt.recent", JSON.stringify([{ path: arguments[0], name: "plan.md" }])); localStorage.setItem("velt.folders", JSON.stringify([{ id: "fA", name: "archive", paths: [], linkedPath: arguments[1], collapsed: false }])); location.reload();',
    plan,
    archive,
  );
  await dismissSplash(driver0);
  const driver = driver0;

  await (await row(driver, 'recent', plan)).click();
  await driver.wait(async () => (await fileLabel(driver)) === 'plan.md', 10_000, 'plan.md did not open');

  // Move onto the linked folder: the file and its asset folder go; the tags follow.
  await dragOnto(driver, await row(driver, 'recent', plan), await driver.findElement(By.css('.tiru-folder-header[data-folder-id="fA"]')));
  const moved = join(archive, 'plan.md');
  await driver.wait(() => existsSync(moved), 10_000, 'the file was not moved');
  expect(existsSync(join(archive, 'plan.assets', 'pixel.png'))).toBe(true);
  expect(existsSync(plan)).toBe(false);
  await driver.wait(async () => (await row(driver, 'recent', moved).then(() => true, () => false)), 10_000, 'the recent entry did not follow');
  await driver.wait(() => tagsOnDisk(dirs.tiruHome).files[moved]?.tags.join() === 'work', 10_000, 'the tags did not follow');
  expect(tagsOnDisk(dirs.tiruHome).files[plan]).toBeUndefined();
  // The open document is the moved file, and its image still loads beside it.
  await driver.wait(
    async () => driver.executeScript("const img = document.querySelector('[data-tiru-view] img'); return !!img && img.complete && img.naturalWidth === 1;"),
    10_000,
    'the moved document does not show its image',
  );

  // Undo within 8 s puts everything back.
  await (await driver.findElement(By.xpath("//*[contains(@class,'tiru-toast')]/button"))).click();
  await driver.wait(() => existsSync(plan), 10_000, 'undo did not put the file back');
  expect(existsSync(join(notes, 'plan.assets', 'pixel.png'))).toBe(true);
  await driver.wait(() => tagsOnDisk(dirs.tiruHome).files[plan]?.tags.join() === 'work', 10_000, 'the tags did not come back');

  // Rename in place: the open document follows with its tags.
  await driver.actions().doubleClick(await row(driver, 'recent', plan)).perform();
  const field = await driver.findElement(By.css('[data-tiru-section="recent"] .tiru-inline-rename input'));
  // The name before its extension is selected: typing replaces it.
  await field.sendKeys('report', Key.ENTER);
  const renamed = join(notes, 'report.md');
  await driver.wait(async () => (await fileLabel(driver)) === 'report.md', 10_000).catch(async () => {
    const seen = await driver.executeScript("return [document.querySelector('.tiru-inline-rename input')?.value, document.querySelector('.tiru-rename-error')?.textContent, document.querySelector('[data-tiru-file-identity] b')?.textContent];");
    throw new Error(`the open document did not follow the rename: ${JSON.stringify(seen)}`);
  });
  expect(existsSync(renamed) && !existsSync(plan)).toBe(true);
  await driver.wait(() => tagsOnDisk(dirs.tiruHome).files[renamed]?.tags.join() === 'work', 10_000, 'the tags did not follow the rename');
});

test('an agent editing tags.json shows in the sidebar within the poll; a garbled file keeps every tag and is set aside', async () => {
  const driver = await startWith({});
  const dirs = program!.dirs;
  const a = join(dirs.home, 'a.md');
  const b = join(dirs.home, 'b.md');
  writeFileSync(a, '# A\n');
  writeFileSync(b, '# B\n');
  await driver.executeScript(
    'localStorage.setItem("velt.recent", JSON.stringify([{ path: arguments[0], name: "a.md" }, { path: arguments[1], name: "b.md" }])); location.reload();',
    a,
    b,
  );
  await dismissSplash(driver);
  await driver.wait(async () => (await driver.findElements(By.css('[data-tiru-section="recent"] [data-tiru-nav-row]'))).length === 2, 10_000);

  // The agent writes the whole file, as the data folder's guide asks: a poll between cutting the
  // file and filling it would read an empty index, and keep that as the last good one.
  const agent = agentDataFolder(() => program!);
  const agentIndex = tagFile({ [a]: ['from-agent'], [b]: ['from-agent', 'second'] });
  agent.write('tags.json', agentIndex);
  const tagButton = By.css('[data-tiru-sidebar] button[aria-label="Filter by tag"], [data-tiru-sidebar] button[aria-label="标签筛选"]');
  await driver.wait(async () => (await driver.findElements(tagButton)).length === 1, 5_000, 'the agent’s tags did not show within the poll');

  // Half-written by the agent: every tag stays on screen, and the text is set aside.
  const garbled = agentIndex.slice(0, agentIndex.length / 2);
  agent.write('tags.json', garbled);
  const badCopy = join(dirs.tiruHome, 'tags.bad.json');
  await driver.wait(() => existsSync(badCopy), 8_000, 'tags.bad.json was not written');
  expect(readFileSync(badCopy, 'utf8')).toBe(garbled);
  await (await driver.findElement(tagButton)).click();
  const items: string[] = await driver.executeScript("return [...document.querySelectorAll('[role=menuitem]')].map((item) => item.textContent);");
  expect(items.slice(1)).toEqual(['from-agent 2', 'second 1']);
});

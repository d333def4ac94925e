import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { pasteOverAll, plainOf, shownText } from './block_editor_page.ts';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { answerWith, argsOfCalls } from './fake_bridge_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

// Drafts stay in the browser's database between tests: each test edits a file of its own.
let fileCount = 0;
let notePath = '';

const LOCAL = '# Note\n\nmine\n';
const OTHER = '# Note\n\nanother program\n';

const bar = (page: Page) => page.locator('[data-tiru-save-conflict="external"]');
const badge = (page: Page) => page.locator('[data-save-state]');
const barButton = (page: Page, index: number) => bar(page).locator('button').nth(index);

function diskText(page: Page, path = notePath): Promise<string | null> {
  return page.evaluate((file) => {
    const fs = window.__TIRU_FAKE_BRIDGE__!.core.fs;
    return fs.isFile(file) ? new TextDecoder().decode(fs.readFile(file)) : null;
  }, path);
}

function writeDisk(page: Page, text: string, path = notePath): Promise<void> {
  return page.evaluate(([file, value]) => window.__TIRU_FAKE_BRIDGE__!.core.fs.writeFile(file!, new TextEncoder().encode(value)), [path, text]);
}

// The note is open with the user's edit, protected as a draft.
async function editedNote(): Promise<Page> {
  notePath = `/docs/note-${++fileCount}.md`;
  const { page } = await harness.openPage('/');
  await page.locator('[data-tiru-topbar]').waitFor();
  await page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.core.fs.makeDirs('/docs'));
  await writeDisk(page, '# Note\n\nfrom disk\n');
  await page.evaluate((path) => window.__TIRU_FAKE_BRIDGE__!.handOverFiles([path]), notePath);
  await page.locator('[data-tiru-view="MarkdownReader"]').waitFor();
  await page.locator('[data-tiru-topbar]').hover();
  await page.getByRole('button', { name: 'Edit' }).click();
  await pasteOverAll(page, LOCAL);
  await expect.poll(() => badge(page).getAttribute('data-save-state')).toBe('draft-protected');
  return page;
}

async function save(page: Page): Promise<void> {
  await page.locator('[data-tiru-topbar]').hover();
  await page.getByRole('button', { name: '● Save' }).click();
}

async function conflictAfterOutsideChange(): Promise<Page> {
  const page = await editedNote();
  await writeDisk(page, OTHER);
  await save(page);
  await bar(page).waitFor();
  return page;
}

test('a plain save writes the edit, clears the draft and the next focus raises no conflict', async () => {
  const page = await editedNote();
  await save(page);
  await expect.poll(() => diskText(page)).toBe(LOCAL);
  await expect.poll(() => badge(page).getAttribute('data-save-state')).toBe('saved');
  await expect.poll(() => page.evaluate(() => Object.keys(localStorage).filter((key) => key.includes('draft-')))).toEqual([]);
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await page.waitForTimeout(300);
  await expect(bar(page).count()).resolves.toBe(0);
});

test('changed on disk before the save: the bar with four choices, nothing written, the draft kept', async () => {
  const page = await conflictAfterOutsideChange();
  await expect(bar(page).getAttribute('role')).resolves.toBe('alert');
  await expect(bar(page).locator('button').count()).resolves.toBe(4);
  await expect(diskText(page)).resolves.toBe(OTHER);
  await expect(shownText(page)).resolves.toBe(plainOf(LOCAL));
  await expect(badge(page).getAttribute('data-save-state')).resolves.toBe('failed');
  const stored = await page.evaluate((path) => localStorage.getItem('tiru.protected-document-draft.v2:' + encodeURIComponent(`markdown:${path}`)), notePath);
  expect(JSON.parse(stored!)).toMatchObject({ content: LOCAL });
});

test('Keep local keeps the text and the bar says so', async () => {
  const page = await conflictAfterOutsideChange();
  const before = await bar(page).textContent();
  await barButton(page, 0).click();
  await expect.poll(() => bar(page).textContent()).not.toBe(before);
  await expect(shownText(page)).resolves.toBe(plainOf(LOCAL));
  await expect(diskText(page)).resolves.toBe(OTHER);
});

test('Load disk shows the disk text, clean', async () => {
  const page = await conflictAfterOutsideChange();
  await barButton(page, 1).click();
  await bar(page).waitFor({ state: 'detached' });
  await expect.poll(() => shownText(page)).toBe(plainOf(OTHER));
  await expect(badge(page).getAttribute('data-save-state')).resolves.toBe('clean');
});

test('Save copy writes the local text elsewhere and the bar stays', async () => {
  const page = await conflictAfterOutsideChange();
  await answerWith(page, 'plugin:dialog|save', ['/docs/note copy.md']);
  const name = notePath.slice('/docs/'.length);
  await barButton(page, 2).click();
  await expect.poll(() => diskText(page, '/docs/note copy.md')).toBe(LOCAL);
  const [args] = (await argsOfCalls(page, 'plugin:dialog|save')) as Array<{ options: { defaultPath: string; filters: unknown[] } }>;
  expect(args!.options).toEqual({ defaultPath: name, filters: [{ name: 'MD', extensions: ['md'] }] });
  await expect(bar(page).count()).resolves.toBe(1);
  await expect(diskText(page)).resolves.toBe(OTHER);
});

test('Overwrite writes once over the version seen, which stays as a snapshot', async () => {
  const page = await conflictAfterOutsideChange();
  await barButton(page, 3).click();
  await bar(page).waitFor({ state: 'detached' });
  await expect.poll(() => diskText(page)).toBe(LOCAL);
  const versions = await page.evaluate(async (path) => {
    const bridge = window.__TIRU_FAKE_BRIDGE__!;
    const list = (await bridge.invoke('list_file_versions', { path })) as Array<{ id: string }>;
    const texts = await Promise.all(list.map((entry) => bridge.invoke('read_file_version', { path, versionId: entry.id })));
    return texts.map((bytes) => new TextDecoder().decode(Uint8Array.from(bytes as number[])));
  }, notePath);
  expect(versions).toContain(OTHER);
});

test('Overwrite is single-use: after one more keystroke or another outside change it raises a new conflict', async () => {
  const page = await conflictAfterOutsideChange();
  await pasteOverAll(page, `${LOCAL}\n!\n`);
  await barButton(page, 3).click();
  await expect.poll(() => argsOfCalls(page, 'read_text_file').then((calls) => calls.length)).toBeGreaterThan(2);
  await expect(bar(page).count()).resolves.toBe(1);
  await expect(diskText(page)).resolves.toBe(OTHER);

  await writeDisk(page, `${OTHER}again\n`);
  await barButton(page, 3).click();
  await page.waitForTimeout(300);
  await expect(diskText(page)).resolves.toBe(`${OTHER}again\n`);
  await barButton(page, 3).click();
  await expect.poll(() => diskText(page)).toBe(`${LOCAL}\n!\n`);
});

test('changed on disk during the write: the native conflict raises the bar with the newer text', async () => {
  const page = await editedNote();
  await page.evaluate(([path, other]) => {
    const bridge = window.__TIRU_FAKE_BRIDGE__!;
    bridge.override('safe_write_text_file', async (args, fake) => {
      fake.core.fs.writeFile(path!, new TextEncoder().encode(other));
      fake.restore('safe_write_text_file');
      return fake.invoke('safe_write_text_file', args);
    });
  }, [notePath, OTHER]);
  await save(page);
  await bar(page).waitFor();
  await expect(diskText(page)).resolves.toBe(OTHER);
  await barButton(page, 3).click();
  await expect.poll(() => diskText(page)).toBe(LOCAL);
});

test('a durability warning re-reads: equal counts as saved, different fails the save', async () => {
  const page = await editedNote();
  await page.evaluate(() => {
    const bridge = window.__TIRU_FAKE_BRIDGE__!;
    bridge.override('safe_write_text_file', async (args, fake) => {
      fake.restore('safe_write_text_file');
      const result = (await fake.invoke('safe_write_text_file', args)) as Record<string, unknown>;
      return { ...result, durabilityWarning: 'parent folder flush failed' };
    });
  });
  await save(page);
  await expect.poll(() => badge(page).getAttribute('data-save-state')).toBe('saved');

  await pasteOverAll(page, `${LOCAL}\nmore\n`);
  await page.evaluate((path) => {
    const bridge = window.__TIRU_FAKE_BRIDGE__!;
    bridge.override('safe_write_text_file', async (args, fake) => {
      fake.restore('safe_write_text_file');
      const result = (await fake.invoke('safe_write_text_file', args)) as Record<string, unknown>;
      fake.core.fs.writeFile(path, new TextEncoder().encode('torn'));
      return { ...result, durabilityWarning: 'parent folder flush failed' };
    });
  }, notePath);
  await save(page);
  await expect.poll(() => badge(page).getAttribute('data-save-state')).toBe('failed');
  await expect(page.locator('[data-tiru-save-notice]').textContent()).resolves.toContain('The source file did not read back as it was written');
  await expect(shownText(page)).resolves.toBe(plainOf(`${LOCAL}\nmore\n`));
});

test('a file removed from outside fails the save with its reason and keeps the edit', async () => {
  const page = await editedNote();
  await page.evaluate((path) => window.__TIRU_FAKE_BRIDGE__!.core.fs.removeFile(path), notePath);
  await save(page);
  await expect.poll(() => badge(page).getAttribute('data-save-state')).toBe('failed');
  await expect(page.locator('[data-tiru-save-notice]').textContent()).resolves.toMatch(/^(保存失败|Save failed)：.+/);
  await expect(diskText(page)).resolves.toBeNull();
  await expect(shownText(page)).resolves.toBe(plainOf(LOCAL));
});

// A write the file itself refuses, and a disk full, where a copy elsewhere would not help.
const FAILED_WRITES: Array<[string, (page: Page) => Promise<void>, boolean]> = [
  ['read-only', (page) => page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.failNext('safe_write_text_file', 'ATOMIC_READONLY_SOURCE')), true],
  ['denied', (page) => page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.failNext('safe_write_text_file', 'Permission denied (os error 13)')), true],
  ['removed', (page) => page.evaluate((path) => window.__TIRU_FAKE_BRIDGE__!.core.fs.removeFile(path), notePath), true],
  ['disk full', (page) => page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.failNext('safe_write_text_file', 'No space left on device (os error 28)')), false],
];

test.each(FAILED_WRITES)('a save that failed (%s) offers a copy only where one helps, and the copy holds the edit', async (_case, fail, offered) => {
  const page = await editedNote();
  await fail(page);
  await save(page);
  const notice = page.locator('[data-tiru-save-notice]');
  await notice.waitFor();
  const copyButton = notice.getByRole('button', { name: 'Save a copy…' });
  await expect(copyButton.count()).resolves.toBe(offered ? 1 : 0);
  if (!offered) return;
  await answerWith(page, 'plugin:dialog|save', ['/docs/rescued.md']);
  await copyButton.click();
  await expect.poll(() => diskText(page, '/docs/rescued.md')).toBe(LOCAL);
  await notice.waitFor({ state: 'detached' });
  const [args] = (await argsOfCalls(page, 'plugin:dialog|save')) as Array<{ options: { defaultPath: string } }>;
  expect(args!.options.defaultPath).toBe(notePath.slice('/docs/'.length));
  await expect(shownText(page)).resolves.toBe(plainOf(LOCAL));
  await expect(badge(page).getAttribute('data-save-state')).resolves.toBe('failed');
});

import { unzipSync } from 'fflate';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { docx, paragraph } from '../support/docx_files.ts';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { argsOfCalls, readFakeFile as readFile, writeFakeFile as writeFile } from './fake_bridge_page.ts';
import { saveFromTopBar, typeOver as typeOverIn } from './office_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

const PATH = '/docs/letter.docx';
const PNG = Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 1, 2, 3, 4, 5, 6, 7, 8]);
// Two symbol runs: their text is drawn by the renderer and stands in no text element.
const symbols = '<w:p><w:r><w:sym w:font="Wingdings" w:char="F0FC"/></w:r></w:p><w:p><w:r><w:sym w:font="Wingdings" w:char="F0A8"/></w:r></w:p>';
const LETTER = docx({
  body: paragraph('Dear reader,') + paragraph('The meeting is on Monday.') + symbols,
  styles: '<w:style w:type="paragraph" w:styleId="Normal"><w:name w:val="Normal"/></w:style>',
  members: { 'word/media/image1.png': PNG, 'docProps/app.xml': '<Properties/>' },
});

const stage = (page: Page) => page.locator('[data-tiru-view="DocxView"]');
const badgeState = (page: Page) => page.locator('[data-save-state]').getAttribute('data-save-state');
const base64 = (bytes: Uint8Array) => Buffer.from(bytes).toString('base64');

async function openLetter(page: Page): Promise<void> {
  await page.locator('[data-tiru-topbar]').waitFor();
  await page.evaluate((file) => window.__TIRU_FAKE_BRIDGE__!.handOverFiles([file]), PATH);
  await expect.poll(() => stage(page).getAttribute('data-tiru-docx-state'), { timeout: 20_000 }).toBe('rendered');
}

async function openForEditing(page: Page): Promise<void> {
  await writeFile(page, PATH, LETTER);
  await openLetter(page);
  await page.locator('[data-tiru-topbar]').hover();
  await page.getByRole('button', { name: 'Edit' }).click();
  await expect.poll(() => stage(page).getAttribute('data-reading-copy')).toBe('editing');
}

const typeOver = (page: Page, word: string, replacement: string) => typeOverIn(page, '.tiru-docx-document', word, replacement);
const save = saveFromTopBar;

const members = (bytes: Uint8Array) => unzipSync(bytes);
const shownText = (page: Page) => page.locator('.tiru-docx-document').textContent();
const notice = (page: Page) => page.locator('[data-tiru-save-notice]').textContent();

test('typing into a paragraph and saving changes only word/document.xml, written over exactly the opened bytes', async () => {
  const { page } = await harness.openPage('/');
  await openForEditing(page);
  await typeOver(page, 'Monday', 'Friday');
  await expect.poll(() => badgeState(page)).toBe('modified');
  await save(page);
  await expect.poll(() => badgeState(page)).toBe('saved');

  const before = members(LETTER);
  const after = members(await readFile(page, PATH));
  expect(Object.keys(after)).toEqual(Object.keys(before));
  for (const [name, data] of Object.entries(before)) {
    if (name !== 'word/document.xml') expect(after[name], name).toEqual(data);
  }
  const text = new TextDecoder().decode(after['word/document.xml']);
  expect(text).toContain('The meeting is on Friday.');
  expect(text.replace('Friday', 'Monday')).toBe(new TextDecoder().decode(before['word/document.xml']));
  const [write] = (await argsOfCalls(page, 'safe_write_binary_file')) as Array<{ expectedData: number[] }>;
  expect(Uint8Array.from(write!.expectedData)).toEqual(LETTER);

  // The next save starts from what was written.
  await typeOver(page, 'reader', 'friend');
  await save(page);
  await expect.poll(async () => new TextDecoder().decode(members(await readFile(page, PATH))['word/document.xml'])).toContain('Dear friend,');
});

test('a file changed on disk before the save: the Office conflict text, nothing written, the edits stay', async () => {
  const { page } = await harness.openPage('/');
  await openForEditing(page);
  await typeOver(page, 'Monday', 'Friday');
  const other = docx({ body: paragraph('Written elsewhere') });
  await writeFile(page, PATH, other);
  await save(page);
  await expect.poll(() => notice(page)).toBe('Another app changed this file. Tiru kept your Office edits and did not overwrite it.');
  await expect(readFile(page, PATH)).resolves.toEqual(other);
  await expect(shownText(page)).resolves.toContain('Friday');
  await expect.poll(() => badgeState(page)).toBe('failed');
});

test('a file replaced by something that is no ZIP: a clear text, the edits stay', async () => {
  const { page } = await harness.openPage('/');
  await openForEditing(page);
  await typeOver(page, 'Monday', 'Friday');
  await writeFile(page, PATH, new TextEncoder().encode('plain text now'));
  await save(page);
  await expect.poll(() => notice(page)).toBe('Another app changed this file. Tiru kept your Office edits and did not overwrite it.');
  await expect(shownText(page)).resolves.toContain('Friday');
});

test('two edits that cannot be placed: nothing written and saveUnsafeText with 2', async () => {
  const { page } = await harness.openPage('/');
  await openForEditing(page);
  await typeOver(page, '✓', 'x');
  await typeOver(page, '❑', 'y');
  await save(page);
  await expect.poll(() => notice(page)).toBe(
    'Not saved: 2 text change(s) could not be located safely. The original file and current edits were kept; narrow the edit and retry.',
  );
  await expect(readFile(page, PATH)).resolves.toEqual(LETTER);
  await expect(argsOfCalls(page, 'safe_write_binary_file')).resolves.toEqual([]);
});

test('nothing changed and no draft: Save writes nothing and the state stays', async () => {
  const { page } = await harness.openPage('/');
  await openForEditing(page);
  const shown = await badgeState(page);
  await save(page);
  await page.waitForTimeout(200);
  await expect(argsOfCalls(page, 'safe_write_binary_file')).resolves.toEqual([]);
  await expect(badgeState(page)).resolves.toBe(shown);
});

test('a restored Office draft opens in edit mode, is saved over its base, then deleted', async () => {
  const restored = docx({ body: paragraph('Restored from history') });
  const { page } = await harness.openPage('/');
  await writeFile(page, PATH, LETTER);
  await page.evaluate(
    async ([path, base, content]) => {
      const bytes = (data: string) => Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
      const record = { version: 1, identity: `docx:${path}`, path, kind: 'docx', baseBytes: bytes(base!), contentBytes: bytes(content!), updatedAt: 1, revision: 1 };
      const db = await new Promise<IDBDatabase>((resolve, reject) => {
        const request = indexedDB.open('tiru-drafts', 1);
        request.onupgradeneeded = () => request.result.createObjectStore('drafts');
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      await new Promise((resolve) => {
        const done = db.transaction('drafts', 'readwrite');
        done.objectStore('drafts').put(record, `protected-binary:docx:${path}`);
        done.oncomplete = resolve;
      });
      db.close();
    },
    [PATH, base64(LETTER), base64(restored)],
  );
  await openLetter(page);
  await expect(shownText(page)).resolves.toContain('Restored from history');
  await expect.poll(() => stage(page).getAttribute('data-reading-copy')).toBe('editing');
  await expect.poll(() => badgeState(page)).toBe('modified');

  await save(page);
  await expect.poll(() => badgeState(page)).toBe('saved');
  await expect(readFile(page, PATH)).resolves.toEqual(restored);
  const left = await page.evaluate(
    () =>
      new Promise<number>((resolve) => {
        const request = indexedDB.open('tiru-drafts', 1);
        request.onsuccess = () => {
          const count = request.result.transaction('drafts').objectStore('drafts').count();
          count.onsuccess = () => resolve(count.result);
        };
      }),
  );
  expect(left).toBe(0);
});

import { strFromU8, unzipSync } from 'fflate';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { deck } from '../support/pptx_files.ts';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { argsOfCalls, readFakeFile, writeFakeFile } from './fake_bridge_page.ts';
import { saveFromTopBar, typeOver as typeOverIn } from './office_page.ts';

let harness: BrowserHarness;
let DECK: Uint8Array;

beforeAll(async () => {
  harness = await startBrowserHarness();
  DECK = await deck(
    (slide) => {
      slide.addText('Quarterly & Review', { x: 1, y: 0.5, w: 8, h: 1 });
      slide.addText('Twice', { x: 1, y: 2, w: 4, h: 1 });
      slide.addText('Twice', { x: 1, y: 3.5, w: 4, h: 1 });
    },
    (slide) => slide.addText('Closing words', { x: 1, y: 1, w: 8, h: 1 }),
  );
});

afterAll(async () => {
  await harness?.close();
});

const PATH = '/docs/review.pptx';
const stage = (page: Page) => page.locator('[data-tiru-view="PptxView"]');
const badgeState = (page: Page) => page.locator('[data-save-state]').getAttribute('data-save-state');
const notice = (page: Page) => page.locator('[data-tiru-save-notice]').textContent();

const writeFile = (page: Page, bytes: Uint8Array) => writeFakeFile(page, PATH, bytes);
const readFile = (page: Page) => readFakeFile(page, PATH);

async function openForEditing(): Promise<Page> {
  const { page } = await harness.openPage('/');
  await page.locator('[data-tiru-topbar]').waitFor();
  await writeFile(page, DECK);
  await page.evaluate((file) => window.__TIRU_FAKE_BRIDGE__!.handOverFiles([file]), PATH);
  await expect.poll(() => stage(page).getAttribute('data-tiru-pptx-state'), { timeout: 20_000 }).toBe('drawn');
  await page.locator('[data-tiru-topbar]').hover();
  await page.getByRole('button', { name: 'Edit' }).click();
  await expect.poll(() => stage(page).getAttribute('data-reading-copy')).toBe('loading');
  return page;
}

const typeOver = (page: Page, word: string, replacement: string) => typeOverIn(page, '.tiru-pptx-host', word, replacement);
const save = saveFromTopBar;

test('an edited title is written into its slide alone, over exactly the opened bytes', async () => {
  const page = await openForEditing();
  await typeOver(page, 'Review', 'Outlook');
  await expect.poll(() => badgeState(page)).toBe('modified');
  await save(page);
  await expect.poll(() => badgeState(page)).toBe('saved');
  const before = unzipSync(DECK);
  const after = unzipSync(await readFile(page));
  expect(Object.keys(after)).toEqual(Object.keys(before));
  for (const [name, data] of Object.entries(before)) if (name !== 'ppt/slides/slide1.xml') expect(after[name], name).toEqual(data);
  const slide = strFromU8(after['ppt/slides/slide1.xml']!);
  expect(slide.replace('Quarterly &amp; Outlook', 'Quarterly &amp; Review')).toBe(strFromU8(before['ppt/slides/slide1.xml']!));
  const [write] = (await argsOfCalls(page, 'safe_write_binary_file')) as Array<{ expectedData: number[] }>;
  expect(Uint8Array.from(write!.expectedData)).toEqual(DECK);
});

test('an edit with no single place is reported, stays edited, and is tried again at the next save', async () => {
  const page = await openForEditing();
  await typeOver(page, 'Closing', 'Parting');
  await typeOver(page, 'Twice', 'Once');
  await save(page);
  const partial = 'Save was incomplete: 1 change(s) had no safe write-back location. You can retry.';
  await expect.poll(() => notice(page)).toBe(partial);
  const written = unzipSync(await readFile(page));
  expect(strFromU8(written['ppt/slides/slide2.xml']!)).toContain('>Parting words<');
  expect(strFromU8(written['ppt/slides/slide1.xml']!).match(/>Twice</g)).toHaveLength(2);
  await expect(badgeState(page)).resolves.not.toBe('saved');
  await expect(page.locator('.tiru-pptx-host').textContent()).resolves.toContain('Once');

  const writes = (await argsOfCalls(page, 'safe_write_binary_file')).length;
  await save(page);
  await expect.poll(async () => (await argsOfCalls(page, 'safe_write_binary_file')).length).toBe(writes + 1);
  await expect.poll(() => notice(page)).toBe(partial);
});

test('a file changed on disk before the save: the Office conflict text, nothing written', async () => {
  const page = await openForEditing();
  await typeOver(page, 'Review', 'Outlook');
  const other = await deck((slide) => slide.addText('Written elsewhere', { x: 1, y: 1, w: 8, h: 1 }));
  await writeFile(page, other);
  await save(page);
  await expect.poll(() => notice(page)).toBe('Another app changed this file. Tiru kept your Office edits and did not overwrite it.');
  await expect(readFile(page)).resolves.toEqual(other);
  await expect(page.locator('.tiru-pptx-host').textContent()).resolves.toContain('Outlook');
});

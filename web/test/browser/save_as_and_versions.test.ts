import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { answerWith, argsOfCalls, injectEvent } from './fake_bridge_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

const FIRST = '# Plan\n\nfirst\n';
const SECOND = '# Plan\n\nsecond\n';
const THIRD = '# Plan\n\nthird\n';

// A page with one Markdown file open in the reading view.
async function withFile(path: string, text: string): Promise<Page> {
  const { page } = await harness.openPage('/');
  await page.locator('[data-tiru-topbar]').waitFor();
  await page.evaluate(
    ([file, content]) => {
      const { fs } = window.__TIRU_FAKE_BRIDGE__!.core;
      fs.makeDirs('/docs');
      fs.writeFile(file!, new TextEncoder().encode(content));
    },
    [path, text],
  );
  await page.evaluate((file) => window.__TIRU_FAKE_BRIDGE__!.handOverFiles([file]), path);
  await page.locator('[data-tiru-view="MarkdownReader"]').waitFor();
  return page;
}

const diskText = (page: Page, path: string) =>
  page.evaluate((file) => {
    const { fs } = window.__TIRU_FAKE_BRIDGE__!.core;
    return fs.isFile(file) ? new TextDecoder().decode(fs.readFile(file)) : null;
  }, path);

test('the native menu opens the save-as list; a target without its extension in the answer gets it', async () => {
  const page = await withFile('/docs/report.md', '# Report\n\nnumbers\n');
  await answerWith(page, 'save_dialog_native', ['/docs/exported']);
  await injectEvent(page, 'menu', 'save_as');
  const menu = page.getByRole('menu', { name: 'Save As / Convert' });
  await expect.poll(() => menu.getByRole('menuitem').allTextContents()).toEqual([
    'Markdown  ·  .md',
    'HTML  ·  .html',
    'Word  ·  .docx',
    'Plain text  ·  .txt',
    'PDF (snapshot)  ·  .pdf',
  ]);
  await menu.getByRole('menuitem', { name: /Plain text/ }).click();
  await expect.poll(() => page.locator('[data-tiru-file-identity] b').textContent()).toBe('exported.txt');
  await expect(diskText(page, '/docs/exported.txt')).resolves.toBe('Report\n\nnumbers\n');
  const [args] = (await argsOfCalls(page, 'save_dialog_native')) as Array<{ defaultName: string }>;
  expect(args!.defaultName).toBe('report.txt');
});

test('a read-only target is left as it is and the notice says so', async () => {
  const page = await withFile('/docs/notes.md', '# Notes\n\nnew\n');
  await page.evaluate(() => {
    const { fs } = window.__TIRU_FAKE_BRIDGE__!.core;
    fs.writeFile('/docs/locked.txt', new TextEncoder().encode('old'));
    fs.setMode('/docs/locked.txt', 0o444);
  });
  await answerWith(page, 'save_dialog_native', ['/docs/locked.txt']);
  await injectEvent(page, 'menu', 'save_as');
  await page.getByRole('menu', { name: 'Save As / Convert' }).getByRole('menuitem', { name: /Plain text/ }).click();
  await expect.poll(() => page.getByText('“locked.txt” is read-only and was not replaced.').count()).toBe(1);
  await expect(diskText(page, '/docs/locked.txt')).resolves.toBe('old');
  expect(await page.locator('[data-tiru-file-identity] b').textContent()).toBe('notes.md');
});

test('a Markdown file saved as Markdown in another folder takes its pictures along', async () => {
  const page = await withFile('/docs/trip.md', '# Trip\n\n![view](pics/view.png)\n');
  await page.evaluate(() => {
    const { fs } = window.__TIRU_FAKE_BRIDGE__!.core;
    fs.makeDirs('/docs/pics');
    fs.makeDirs('/other');
    fs.writeFile('/docs/pics/view.png', new Uint8Array([0x89, 0x50, 0x4e, 0x47]));
  });
  await answerWith(page, 'save_dialog_native', ['/other/copy.md']);
  await injectEvent(page, 'menu', 'save_as');
  await page.getByRole('menu', { name: 'Save As / Convert' }).getByRole('menuitem', { name: /Markdown/ }).click();
  await expect.poll(() => diskText(page, '/other/copy.md')).toBe('# Trip\n\n![view](copy.assets/view.png)\n');
  await expect(page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.core.fs.isFile('/other/copy.assets/view.png'))).resolves.toBe(true);
  await expect(diskText(page, '/docs/trip.md')).resolves.toBe('# Trip\n\n![view](pics/view.png)\n');
});

test('the version panel lists, compares, deletes and restores; the file stays as it is', async () => {
  const path = '/docs/history.md';
  const page = await withFile(path, FIRST);
  // Three saves through the safe write leave the first, second and third text behind.
  await page.evaluate(
    async ([file, first, second, third]) => {
      const bridge = window.__TIRU_FAKE_BRIDGE__!;
      const write = (content: string, expectedContent: string) => bridge.invoke('safe_write_text_file', { path: file, content, expectedContent });
      await write(second!, first!);
      await write(third!, second!);
      await write(first!, third!);
    },
    [path, FIRST, SECOND, THIRD],
  );
  await page.locator('[data-tiru-topbar]').hover();
  await page.getByRole('button', { name: 'More actions' }).click();
  await page.getByRole('menuitem', { name: 'Version history' }).click();
  const panel = page.getByRole('dialog', { name: 'Version history' });
  const rows = panel.locator('[data-tiru-version-entry]');
  await expect.poll(() => rows.count()).toBe(3);

  // The time of a row, away from its buttons.
  const when = (index: number) => rows.nth(index).locator('.tiru-versions-when');
  await when(0).click();
  const compare = panel.locator('[data-tiru-version-compare="side-by-side"] pre');
  await expect.poll(() => compare.allTextContents()).toEqual([FIRST, THIRD]);
  await expect(rows.nth(0).getAttribute('data-tiru-version-selected')).resolves.toBe('true');

  await rows.nth(0).getByRole('button', { name: 'Version actions' }).click();
  await panel.getByRole('menuitem', { name: /Delete version/ }).click();
  await expect.poll(() => rows.count()).toBe(2);
  await expect(compare.count()).resolves.toBe(0);

  await when(0).dblclick();
  await panel.waitFor({ state: 'detached' });
  await expect.poll(() => page.locator('[data-save-state]').getAttribute('data-save-state')).toBe('draft-protected');
  await expect.poll(() => page.locator('[data-tiru-view="BlockEditor"] .ProseMirror').textContent()).toContain('second');
  await expect(diskText(page, path)).resolves.toBe(FIRST);
});

test('a GBK file, which cannot be saved in place, is saved as UTF-8 text through Save As as its notice says', async () => {
  const { page } = await harness.openPage('/');
  await page.locator('[data-tiru-topbar]').waitFor();
  await page.evaluate(() => {
    const { fs } = window.__TIRU_FAKE_BRIDGE__!.core;
    fs.makeDirs('/docs');
    // "你好" in GBK.
    fs.writeFile('/docs/legacy.txt', Uint8Array.from([0xc4, 0xe3, 0xba, 0xc3]));
  });
  await page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.handOverFiles(['/docs/legacy.txt']));
  await expect.poll(() => page.locator('[data-tiru-encoding-readonly]').textContent()).toContain('Save As');
  await answerWith(page, 'save_dialog_native', ['/docs/legacy-utf8.txt']);
  await injectEvent(page, 'menu', 'save_as');
  await page.getByRole('menu', { name: 'Save As / Convert' }).getByRole('menuitem', { name: /Plain text/ }).click();
  // Written as UTF-8; whether a final line break is added is the text export's own rule.
  await expect.poll(() => diskText(page, '/docs/legacy-utf8.txt')).toMatch(/^你好\n?$/);
});

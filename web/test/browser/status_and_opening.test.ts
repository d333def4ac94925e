import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { blockEditor, pasteOverAll, plainOf, shownText } from './block_editor_page.ts';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

// Drafts stay in the browser's database between tests: each test edits a file of its own.
let fileCount = 0;
const DISK = '# Note\n\nfrom disk\n';

const badge = (page: Page) => page.locator('[data-save-state]').getAttribute('data-save-state');
const fileLabel = (page: Page) => page.locator('[data-tiru-file-identity] b').textContent();
const conflictBar = (page: Page) => page.locator('[data-tiru-save-conflict="external"]');
const recoveryOffer = (page: Page) => page.locator('[data-tiru-file-draft-recovery="offered"]');
// The open document's own actions in the top bar: edit toggle, save, save as, close.
const documentActions = (page: Page) => page.locator('[data-tiru-topbar-actions]').getByRole('button', { name: /Save|Preview|Edit|Close/ });
const focusWindow = (page: Page) => page.evaluate(() => window.dispatchEvent(new Event('focus')));

function writeDisk(page: Page, path: string, text: string): Promise<void> {
  return page.evaluate(([file, value]) => window.__TIRU_FAKE_BRIDGE__!.core.fs.writeFile(file!, new TextEncoder().encode(value)), [path, text]);
}

function handOver(page: Page, path: string): Promise<void> {
  return page.evaluate((file) => window.__TIRU_FAKE_BRIDGE__!.handOverFiles([file]), path);
}

async function started(page: Page): Promise<void> {
  await page.locator('[data-tiru-topbar]').waitFor();
  await page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.core.fs.makeDirs('/docs'));
}

// A note of its own, open in edit mode.
async function openNote(page: Page, text = DISK): Promise<string> {
  const path = `/docs/status-${++fileCount}.md`;
  await started(page);
  await writeDisk(page, path, text);
  await handOver(page, path);
  await page.locator('[data-tiru-view="MarkdownReader"]').waitFor();
  await page.locator('[data-tiru-topbar]').hover();
  await page.getByRole('button', { name: 'Edit' }).click();
  await blockEditor(page).waitFor();
  return path;
}

async function saveNow(page: Page): Promise<void> {
  await page.locator('[data-tiru-topbar]').hover();
  await page.getByRole('button', { name: '● Save' }).click();
}

// A note edited here and changed by another program: the save raises the conflict bar.
async function conflictOnSave(page: Page): Promise<string> {
  const path = await openNote(page);
  await pasteOverAll(page, '# Note\n\nmine\n');
  await expect.poll(() => badge(page)).toBe('draft-protected');
  await writeDisk(page, path, '# Note\n\nanother program\n');
  await saveNow(page);
  await conflictBar(page).waitFor();
  return path;
}

test('edits undone back to the file text leave no draft behind, and the badge says so', async () => {
  const { page } = await harness.openPage('/');
  const path = await openNote(page);
  await pasteOverAll(page, `${DISK}a line to take back\n`);
  await expect.poll(() => badge(page)).toBe('draft-protected');

  await pasteOverAll(page, DISK);
  await expect.poll(() => badge(page)).toBe('clean');
  await page.waitForTimeout(600);

  await page.reload();
  await started(page);
  await writeDisk(page, path, DISK);
  await handOver(page, path);
  await expect.poll(() => fileLabel(page)).toBe(path.slice('/docs/'.length));
  await page.locator('[data-tiru-view="MarkdownReader"]').waitFor();
  await page.waitForTimeout(300);
  await expect(recoveryOffer(page).count()).resolves.toBe(0);
});

test('after Load disk, a newer disk text shows on the next focus and the turned-down draft stays away', async () => {
  const { page } = await harness.openPage('/');
  const path = await conflictOnSave(page);
  await conflictBar(page).locator('button').nth(1).click();
  await conflictBar(page).waitFor({ state: 'detached' });
  await expect.poll(() => shownText(page)).toBe(plainOf('# Note\n\nanother program\n'));

  await writeDisk(page, path, '# Note\n\nnewer still\n');
  await focusWindow(page);
  await expect.poll(() => shownText(page)).toBe(plainOf('# Note\n\nnewer still\n'));
  await expect(recoveryOffer(page).count()).resolves.toBe(0);
  await expect(badge(page)).resolves.toBe('clean');
});

test('a failed open names the file it failed on, not the one open before', async () => {
  const { page } = await harness.openPage('/');
  await openNote(page);
  await handOver(page, '/docs/not-there.md');
  await page.locator('.tiru-message').waitFor();
  await expect.poll(() => fileLabel(page)).toBe('not-there.md');
  await expect(documentActions(page).count()).resolves.toBe(0);
});

test('an open that takes a while shows its file as loading at once, not the document before', async () => {
  const { page } = await harness.openPage('/');
  await openNote(page);
  await pasteOverAll(page, '# Note\n\nunsaved\n');
  await expect.poll(() => badge(page)).toBe('draft-protected');
  await writeDisk(page, '/docs/slow.md', '# Slow\n');
  await page.evaluate(() => {
    const bridge = window.__TIRU_FAKE_BRIDGE__!;
    const gate = new Promise<void>((release) => ((window as unknown as { releaseRead: () => void }).releaseRead = release));
    bridge.override('read_text_file', async (args) => {
      await gate;
      bridge.restore('read_text_file');
      return bridge.invoke('read_text_file', args);
    });
  });
  await handOver(page, '/docs/slow.md');
  const loading = page.locator('[data-tiru-opening]');
  await loading.waitFor();
  await expect(loading.getAttribute('data-tiru-opening')).resolves.toBe('/docs/slow.md');
  await expect(fileLabel(page)).resolves.toBe('slow.md');
  await expect(blockEditor(page).count()).resolves.toBe(0);
  // Neither the bar nor the keys act on the note hidden behind the loading state.
  await expect(documentActions(page).count()).resolves.toBe(0);
  await page.keyboard.press('Control+s');
  await page.waitForTimeout(200);
  await expect(page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.calls.some((call) => call.command === 'safe_write_text_file'))).resolves.toBe(false);

  await page.evaluate(() => (window as unknown as { releaseRead: () => void }).releaseRead());
  await loading.waitFor({ state: 'detached' });
  await expect.poll(() => shownText(page)).toBe(plainOf('# Slow\n'));
  await expect.poll(() => documentActions(page).count()).toBeGreaterThan(0);
});

test('after Overwrite resolves the conflict, auto-save no longer shows its pause', async () => {
  const { page } = await harness.openPage('/');
  await conflictOnSave(page);
  const autoSave = page.locator('[data-source-autosave-state]');
  await expect(autoSave.getAttribute('data-source-autosave-state')).resolves.toBe('paused');

  await conflictBar(page).locator('button').nth(3).click();
  await conflictBar(page).waitFor({ state: 'detached' });
  await expect.poll(() => badge(page)).toBe('saved');
  await expect(autoSave.getAttribute('data-source-autosave-state')).resolves.not.toBe('paused');
  await expect(autoSave.textContent()).resolves.not.toContain('!');
});

test('typing on the home screen starts a new document with what was typed', async () => {
  const { page } = await harness.openPage('/');
  await page.locator('[data-tiru-view="HomeScreen"]').waitFor();
  await page.keyboard.type('Hi there');
  await expect.poll(() => shownText(page)).toBe(plainOf('Hi there'));
  await expect.poll(() => badge(page)).toBe('draft-protected');
});

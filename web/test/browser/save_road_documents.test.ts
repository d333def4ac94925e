import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { FakeBridge } from '../../src/bridge/fake/fake_bridge';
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

// Runs again at every reload, as the in-memory files do not survive one.
function recoveryFile(bridge: FakeBridge): void {
  bridge.core.fs.makeDirs('/docs');
  bridge.core.fs.writeFile('/docs/recover.md', new TextEncoder().encode('on disk\n'));
}

const badgeState = (page: Page) => page.locator('[data-save-state]').getAttribute('data-save-state');
const storedKeys = (page: Page) => page.evaluate(() => Object.keys(localStorage));

async function newDocument(page: Page, text: string): Promise<void> {
  await page.locator('[data-tiru-topbar]').waitFor();
  await page.locator('[data-tiru-view="HomeScreen"]').click();
  await pasteOverAll(page, text);
  await expect.poll(() => badgeState(page)).toBe('draft-protected');
}

test('a new document saved as a file: named after its heading, its untitled draft gone, auto-save on', async () => {
  const { page } = await harness.openPage('/');
  await page.locator('[data-tiru-topbar]').waitFor();
  await page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.core.fs.makeDirs('/docs'));
  await newDocument(page, '# Q3: Plan?\n\nbody\n');
  await expect.poll(async () => (await storedKeys(page)).filter((key) => key.startsWith('tiru.untitled-draft.v3:')).length).toBe(1);

  await answerWith(page, 'plugin:dialog|save', ['/docs/Q3 Plan.md']);
  await page.locator('[data-tiru-topbar]').hover();
  await page.getByRole('button', { name: /Save$/ }).click();
  await expect.poll(() => page.locator('[data-tiru-file-identity] b').textContent()).toBe('Q3 Plan.md');
  const [args] = (await argsOfCalls(page, 'plugin:dialog|save')) as Array<{ options: unknown }>;
  expect(args!.options).toEqual({ defaultPath: 'Q3 Plan.md', filters: [{ name: 'Markdown', extensions: ['md'] }] });
  await expect(page.evaluate(() => new TextDecoder().decode(window.__TIRU_FAKE_BRIDGE__!.core.fs.readFile('/docs/Q3 Plan.md')))).resolves.toBe('# Q3: Plan?\n\nbody\n');
  expect((await storedKeys(page)).filter((key) => key.startsWith('tiru.untitled-draft.v3:'))).toEqual([]);
  await expect(page.evaluate(() => localStorage.getItem(`tiru.source-autosave.v1:${encodeURIComponent('/docs/Q3 Plan.md')}`))).resolves.toBe('on');
  await expect(badgeState(page)).resolves.toBe('saved');
});

test('an untitled document comes back after a reload', async () => {
  const { page } = await harness.openPage('/');
  await newDocument(page, 'remember me');
  await page.reload();
  await expect.poll(() => shownText(page)).toBe(plainOf('remember me'));
  await expect.poll(() => badgeState(page)).toBe('draft-protected');
});

test('a recovered draft: offered at the next opening; Discard loads the disk and deletes the draft', async () => {
  const { page } = await harness.openPage('/', { fakeSetup: [recoveryFile] });
  const open = async () => {
    await page.locator('[data-tiru-topbar]').waitFor();
    await page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.handOverFiles(['/docs/recover.md']));
    await expect.poll(() => page.locator('[data-tiru-file-identity] b').textContent()).toBe('recover.md');
  };
  await open();
  await page.locator('[data-tiru-topbar]').hover();
  await page.getByRole('button', { name: 'Edit' }).click();
  await pasteOverAll(page, 'on disk\nand my line\n');
  await expect.poll(() => badgeState(page)).toBe('draft-protected');

  await page.reload();
  await open();
  const offer = page.locator('[data-tiru-file-draft-recovery="offered"]');
  await offer.waitFor();
  await expect(shownText(page)).resolves.toBe(plainOf('on disk\nand my line\n'));
  await expect.poll(() => badgeState(page)).toBe('draft-protected');

  await offer.locator('button').nth(1).click();
  await offer.waitFor({ state: 'detached' });
  await expect.poll(() => shownText(page)).toBe(plainOf('on disk\n'));
  await expect(badgeState(page)).resolves.toBe('clean');

  await page.reload();
  await open();
  await page.waitForTimeout(300);
  await expect(offer.count()).resolves.toBe(0);
});

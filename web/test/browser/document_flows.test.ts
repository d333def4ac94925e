import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { FakeBridge } from '../../src/bridge/fake/fake_bridge';
import { blockEditor, clearAll, pasteOverAll, plainOf, shownText } from './block_editor_page.ts';

const editor = blockEditor;
import { startBrowserHarness, type BrowserHarness, type PageOptions } from './browser_harness.ts';
import { answerWith, argsOfCalls, bridgeCalls, injectEvent, storedJson } from './fake_bridge_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

// A few files of different kinds under /docs, and a folder.
function someFiles(bridge: FakeBridge): void {
  const text = (value: string) => new TextEncoder().encode(value);
  const fs = bridge.core.fs;
  fs.makeDirs('/docs/notes');
  fs.writeFile('/docs/a.md', text('# Alpha\n\nFirst file.\n'));
  fs.writeFile('/docs/b.md', text('# Beta\n'));
  fs.writeFile('/docs/c.py', text('print("gamma")\n'));
  fs.writeFile('/docs/report.pdf', Uint8Array.from([0x25, 0x50, 0x44, 0x46]));
  fs.writeFile('/docs/wide.txt', Uint8Array.from([0xff, 0xfe, 0x48, 0, 0x69, 0, 0x21, 0]));
  fs.writeFile('/docs/dump.log', Uint8Array.from({ length: 40 }, (_, i) => i));
  fs.writeFile('/docs/caf\u00e9.md', text('# Café\n'));
  fs.writeFile('/docs/notes/links.md', text('[beta](../b.md#top) <a href="file:///docs/c.py">code</a> [web](https://example.com/)\n'));
  // The start of a program: neither UTF-8 nor any text encoding.
  fs.writeFile('/docs/program.log', Uint8Array.from([0x7f, 0x45, 0x4c, 0x46, 0x02, 0x01, 0x01, 0x00, 0xff, 0xfe, 0x00, 0x00, 0x3e, 0x00, 0x01, 0x00, 0xc3, 0x28]));
}

async function openApp(options: PageOptions = {}): Promise<Page> {
  const { page } = await harness.openPage('/', { ...options, fakeSetup: [someFiles, ...(options.fakeSetup ?? [])] });
  await page.locator('[data-tiru-topbar]').waitFor();
  return page;
}

const view = (page: Page) => page.locator('[data-tiru-view]');
const fileLabel = (page: Page) => page.locator('[data-tiru-file-identity] b').textContent();
const recentPaths = async (page: Page) => ((await storedJson(page, 'velt.recent')) as Array<{ path: string }> | null)?.map((e) => e.path);

test('dialog: the first chosen file opens, the others join the recent list', async () => {
  const page = await openApp();
  await answerWith(page, 'plugin:dialog|open', [['/docs/a.md', '/docs/report.pdf', '/docs/c.py']]);
  await page.getByRole('button', { name: 'Open' }).click();

  await expect.poll(() => fileLabel(page)).toBe('a.md');
  await expect(view(page).getAttribute('data-tiru-view')).resolves.toBe('MarkdownReader');
  await expect(view(page).textContent()).resolves.toContain('First file.');
  await expect(recentPaths(page)).resolves.toEqual(['/docs/a.md', '/docs/report.pdf', '/docs/c.py']);

  const [args] = (await argsOfCalls(page, 'plugin:dialog|open')) as Array<{ options: { multiple: boolean; filters: Array<{ name: string; extensions: string[] }> } }>;
  expect(args!.options.multiple).toBe(true);
  expect(args!.options.filters.map((filter) => filter.name)).toEqual([
    'All Files',
    'CAD drawing',
    'SketchUp model',
    'Rhino model / Grasshopper',
    'Blender scene',
    'Documents & Media',
    'Text, Code & Data',
  ]);
});

test('links in a Markdown document to files on this machine open those files; web links go to the system opener', async () => {
  const page = await openApp();
  const follow = async (from: string, name: string) => {
    await page.evaluate((path) => window.__TIRU_FAKE_BRIDGE__!.handOverFiles([path]), from);
    await expect.poll(() => fileLabel(page)).toBe('links.md');
    await view(page).getByRole('link', { name }).click();
  };
  await follow('/docs/notes/links.md', 'beta');
  await expect.poll(() => fileLabel(page)).toBe('b.md');
  await follow('/docs/notes/links.md', 'code');
  await expect.poll(() => fileLabel(page)).toBe('c.py');
  await follow('/docs/notes/links.md', 'web');
  await expect.poll(async () => (await argsOfCalls(page, 'plugin:opener|open_url')).length).toBe(1);
  await expect(fileLabel(page)).resolves.toBe('links.md');
});

test('dialog: cancelled or failed, nothing changes', async () => {
  const page = await openApp();
  await answerWith(page, 'plugin:dialog|open', [null]);
  await page.getByRole('button', { name: 'Open' }).click();
  await page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.failNext('plugin:dialog|open', 'no portal'));
  await page.getByRole('button', { name: 'Open' }).click();
  await expect.poll(async () => (await argsOfCalls(page, 'plugin:dialog|open')).length).toBe(2);
  await expect(view(page).getAttribute('data-tiru-view')).resolves.toBe('HomeScreen');
});

test('drop: folders are linked, the first file opens and the other files are listed', async () => {
  const page = await openApp();
  await injectEvent(page, 'tiru://drag-drop', { paths: ['/docs/notes', '/docs/dump.log', '/docs/b.md'], position: { x: 300, y: 300 } });

  await expect.poll(() => fileLabel(page)).toBe('dump.log');
  // The label names a file while it is still opening; the list records it once it is open.
  await page.locator('[data-tiru-encoding-readonly="binary"]').waitFor();
  await expect(recentPaths(page)).resolves.toEqual(['/docs/dump.log', '/docs/b.md']);
  const folders = (await storedJson(page, 'velt.folders')) as Array<{ name: string; linkedPath: string }>;
  expect(folders).toMatchObject([{ name: 'notes', linkedPath: '/docs/notes' }]);

  // NUL bytes make the log a read-only hex dump.
  await expect(page.locator('[data-tiru-encoding-readonly="binary"]').textContent()).resolves.toBe(
    'This is binary data, not text. Its hex contents are shown below, read-only.',
  );
  await expect(view(page).textContent()).resolves.toContain('00000000  00 01 02 03 04 05 06 07  08 09 0a 0b 0c 0d 0e 0f  |................|');
});

test('hand-over and recent list: the spelling the list knows is kept, the last file opens', async () => {
  const page = await openApp({ storage: { 'velt.recent': JSON.stringify([{ path: '/docs/caf\u00e9.md', name: 'caf\u00e9.md' }]) } });
  await page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.handOverFiles(['/docs/a.md', '/docs/cafe\u0301.md']));

  await expect.poll(() => fileLabel(page)).toBe('caf\u00e9.md');
  await expect(recentPaths(page)).resolves.toEqual(['/docs/a.md', '/docs/caf\u00e9.md']);

  // Reopening a listed file leaves the list as it is.
  await page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.handOverFiles(['/docs/caf\u00e9.md']));
  await expect.poll(async () => (await bridgeCalls(page)).filter((c) => c === 'take_pending_open').length).toBeGreaterThanOrEqual(3);
  await expect(recentPaths(page)).resolves.toEqual(['/docs/a.md', '/docs/caf\u00e9.md']);
});

test('a UTF-16 text opens read-only with its notice; a failed open shows its text in place of the view', async () => {
  const page = await openApp();
  await page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.handOverFiles(['/docs/wide.txt']));
  await expect.poll(() => page.locator('[data-tiru-encoding-readonly]').getAttribute('data-tiru-encoding-readonly')).toBe('UTF-16LE');
  await expect(page.locator('[data-tiru-encoding-readonly]').textContent()).resolves.toContain('This file is UTF-16LE-encoded.');
  await expect(view(page).locator('p').textContent()).resolves.toBe('Hi!');
  // No edit toggle for text that cannot be saved in place.
  await expect(page.getByRole('button', { name: 'Edit' }).count()).resolves.toBe(0);

  await page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.handOverFiles(['/docs/gone.md']));
  await expect.poll(() => page.locator('.tiru-message').textContent()).toBe(
    '“gone.md” could not be found. It may have been moved, renamed or deleted; choose the file again. (os error 2)',
  );
  await expect(view(page).count()).resolves.toBe(0);
});

test('a folder handed over says it is a folder, in the interface language', async () => {
  const page = await openApp({ storage: { 'velt.lang': 'zh' } });
  await page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.handOverFiles(['/docs/notes']));
  await expect.poll(() => page.locator('.tiru-message').textContent()).toBe('「notes」是文件夹，不是文件。请打开文件夹里的某个文件。（os error 21）');
});

test('a program renamed to .log, which neither read takes as text, shows as a hex dump', async () => {
  const page = await openApp();
  await page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.handOverFiles(['/docs/program.log']));
  await expect.poll(() => page.locator('[data-tiru-encoding-readonly]').getAttribute('data-tiru-encoding-readonly')).toBe('binary');
  const shown = await view(page).textContent();
  expect(shown).toContain('00000000  7f 45 4c 46 02 01 01 00  ff fe 00 00 3e 00 01 00  |.ELF........>...|');
  expect(shown).toContain('00000010  c3 28' + ' '.repeat(45) + '|.(|');
  await expect(page.locator('.tiru-message').count()).resolves.toBe(0);
});

test('close protection: unsaved edits are asked about and Cancel keeps everything', async () => {
  const page = await openApp();
  await page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.handOverFiles(['/docs/a.md']));
  await expect.poll(() => fileLabel(page)).toBe('a.md');
  await page.locator('[data-tiru-topbar]').hover();
  await page.getByRole('button', { name: 'Edit' }).click();
  await pasteOverAll(page, '# Alpha\n\nChanged here.\n');
  await expect(page.getByRole('button', { name: '● Save' }).count()).resolves.toBe(1);

  await page.locator('[data-tiru-topbar]').hover();
  await page.getByRole('button', { name: '✕ Close' }).click();
  const decision = page.locator('[data-tiru-close-protection="decision"]');
  await decision.waitFor();
  await expect(decision.getAttribute('role')).resolves.toBe('dialog');
  await expect(decision.locator('button').allTextContents()).resolves.toEqual(['Save', 'Discard source changes', 'Cancel']);
  await expect(decision.getByRole('button', { name: 'Discard source changes' }).isDisabled()).resolves.toBe(false);
  await expect(decision.textContent()).resolves.toContain('Your recovery draft is protected');

  await decision.getByRole('button', { name: 'Cancel' }).click();
  await decision.waitFor({ state: 'detached' });
  await expect(shownText(page)).resolves.toBe(plainOf('# Alpha\n\nChanged here.\n'));
  await expect(fileLabel(page)).resolves.toBe('a.md');
});

test('window close: held for the decision while edits are unsaved; without them the window goes', async () => {
  const page = await openApp({
    fakeSetup: [
      (bridge) => {
        bridge.override('plugin:event|listen', () => null);
        bridge.override('plugin:window|destroy', () => null);
      },
    ],
  });
  await page.locator('[data-tiru-view="HomeScreen"]').click();
  await pasteOverAll(page, 'a new thought');

  await injectEvent(page, 'tiru://close-requested');
  const decision = page.locator('[data-tiru-close-protection="decision"]');
  await decision.waitFor();
  await expect(decision.locator('strong').textContent()).resolves.toBe('Not saved as a file yet');
  // A second request while the decision is up is held as well.
  await injectEvent(page, 'tiru://close-requested');
  await decision.getByRole('button', { name: 'Cancel' }).click();
  await expect(bridgeCalls(page)).resolves.not.toContain('plugin:window|destroy');
  await expect(shownText(page)).resolves.toBe(plainOf('a new thought'));

  await clearAll(page);
  await injectEvent(page, 'tiru://close-requested');
  await expect.poll(() => bridgeCalls(page)).toContain('plugin:window|destroy');
});

test('quit from the menu acknowledges, then asks the window to close', async () => {
  const page = await openApp();
  await answerWith(page, 'plugin:window|close', [null]);
  await injectEvent(page, 'menu', 'quit_app');
  await expect.poll(async () => (await bridgeCalls(page)).filter((c) => c === 'quit_ack' || c === 'plugin:window|close')).toEqual([
    'quit_ack',
    'plugin:window|close',
  ]);
});

test('without native chrome the page draws its title bar and takes the file keys', async () => {
  const page = await openApp({ fakeSetup: [(bridge) => bridge.override('has_native_chrome', () => false)] });
  await page.locator('[data-tiru-titlebar]').waitFor();
  await answerWith(page, 'plugin:dialog|open', ['/docs/b.md']);
  await page.keyboard.press('Control+o');
  await expect.poll(() => fileLabel(page)).toBe('b.md');
  await page.keyboard.press('Control+e');
  await editor(page).waitFor();
});

test('zoom keys and buttons step the zoom of the open document', async () => {
  const page = await openApp();
  await page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.handOverFiles(['/docs/c.py']));
  await expect.poll(() => fileLabel(page)).toBe('c.py');
  await page.keyboard.press('Control+Equal');
  await page.keyboard.press('Control+Equal');
  await page.locator('[data-tiru-topbar]').hover();
  await expect(page.locator('.tiru-topbar-zoom-value').textContent()).resolves.toBe('120%');
  await expect(page.locator('.tiru-view').evaluate((node) => (node as HTMLElement).style.zoom)).resolves.toBe('1.2');
  await page.locator('.tiru-topbar-zoom-value').click();
  await expect(page.locator('.tiru-topbar-zoom-value').textContent()).resolves.toBe('100%');
});

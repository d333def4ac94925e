import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { FakeBridge } from '../../src/bridge/fake/fake_bridge';
import { pasteOverAll, plainOf, shownText } from './block_editor_page.ts';
import { startBrowserHarness, type BrowserHarness, type PageOptions } from './browser_harness.ts';
import { bridgeCalls, storedJson } from './fake_bridge_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

// Two folders with a file of the same name, and a project folder to link.
function workspace(bridge: FakeBridge): void {
  const text = (value: string) => new TextEncoder().encode(value);
  const fs = bridge.core.fs;
  fs.makeDirs('/docs/work');
  fs.makeDirs('/docs/home');
  fs.makeDirs('/proj/old');
  fs.makeDirs('/proj/new');
  fs.writeFile('/docs/work/plan.md', text('# Work plan\n'));
  fs.writeFile('/docs/home/plan.md', text('# Home plan\n'));
  fs.writeFile('/docs/a.md', text('# A\n'));
  fs.writeFile('/docs/b.md', text('# B\n'));
  fs.writeFile('/docs/c.md', text('# C\n'));
  fs.writeFile('/proj/top.md', text('# Top\n'));
  fs.writeFile('/proj/old/first.md', text('# First\n'));
  fs.writeFile('/proj/new/second.md', text('# Second\n'));
  fs.writeFile('/proj/skip.bin', text('x'));
  // The newest file lies in "new".
  fs.stat('/proj/new/second.md').mtimeMs = Date.UTC(2026, 0, 2);
  fs.stat('/proj/old/first.md').mtimeMs = Date.UTC(2025, 0, 2);
  fs.stat('/proj/top.md').mtimeMs = Date.UTC(2024, 0, 2);
}

const recent = (...paths: string[]) => JSON.stringify(paths.map((path) => ({ path, name: path.split('/').at(-1) })));
const linkedProj = JSON.stringify([{ id: 'fP', name: 'proj', paths: [], linkedPath: '/proj', collapsed: false }]);

async function openApp(options: PageOptions = {}): Promise<Page> {
  const { page } = await harness.openPage('/', { ...options, fakeSetup: [workspace, ...(options.fakeSetup ?? [])] });
  await page.locator('[data-tiru-sidebar]').waitFor();
  return page;
}

const sidebar = (page: Page) => page.locator('[data-tiru-sidebar]');
const section = (page: Page, name: string) => page.locator(`[data-tiru-section="${name}"]`);
const rowsIn = (page: Page, name: string) => section(page, name).locator('[data-tiru-nav-row]');
const rowPaths = (page: Page, name: string) => rowsIn(page, name).evaluateAll((rows) => rows.map((row) => (row as HTMLElement).dataset.path));
const fileLabel = (page: Page) => page.locator('[data-tiru-file-identity] b').textContent();
const fakeFile = (page: Page, path: string) =>
  page.evaluate((p) => (window.__TIRU_FAKE_BRIDGE__!.core.fs.isFile(p) ? new TextDecoder().decode(window.__TIRU_FAKE_BRIDGE__!.core.fs.readFile(p)) : null), path);

async function dragTo(page: Page, from: ReturnType<Page['locator']>, to: ReturnType<Page['locator']>): Promise<void> {
  const a = (await from.boundingBox())!;
  const b = (await to.boundingBox())!;
  await page.mouse.move(a.x + 20, a.y + a.height / 2);
  await page.mouse.down();
  await page.mouse.move(a.x + 30, a.y + a.height / 2 + 4, { steps: 3 });
  await page.mouse.move(b.x + 20, b.y + b.height / 4, { steps: 5 });
  await page.mouse.up();
}

test('the recent list opens files; files of the same name show their folders until one goes', async () => {
  const page = await openApp({ storage: { 'velt.recent': recent('/docs/work/plan.md', '/docs/home/plan.md', '/docs/a.md') } });
  await expect(rowPaths(page, 'recent')).resolves.toEqual(['/docs/work/plan.md', '/docs/home/plan.md', '/docs/a.md']);
  await expect(section(page, 'recent').locator('[data-tiru-path-disambiguation]').allTextContents()).resolves.toEqual(['work', 'home']);

  await rowsIn(page, 'recent').nth(1).click();
  await expect.poll(() => fileLabel(page)).toBe('plan.md');
  await expect(page.locator('[data-tiru-view] h1').textContent()).resolves.toBe('Home plan');
  // Opening from the list leaves the list in its order.
  await expect(rowPaths(page, 'recent')).resolves.toEqual(['/docs/work/plan.md', '/docs/home/plan.md', '/docs/a.md']);

  await rowsIn(page, 'recent').nth(0).hover();
  await rowsIn(page, 'recent').nth(0).getByRole('button', { name: 'Remove from Recent' }).click();
  await expect(section(page, 'recent').locator('[data-tiru-path-disambiguation]').count()).resolves.toBe(0);
  await expect(storedJson(page, 'velt.recent')).resolves.toEqual([
    { path: '/docs/home/plan.md', name: 'plan.md' },
    { path: '/docs/a.md', name: 'a.md' },
  ]);
});

test('arrow keys step through the rows after a press on one, opening each', async () => {
  const page = await openApp({ storage: { 'velt.recent': recent('/docs/a.md', '/docs/b.md', '/docs/c.md') } });
  await rowsIn(page, 'recent').nth(0).click();
  await expect.poll(() => fileLabel(page)).toBe('a.md');
  await page.keyboard.press('ArrowDown');
  await expect.poll(() => fileLabel(page)).toBe('b.md');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await expect.poll(() => fileLabel(page)).toBe('c.md');
  await page.keyboard.press('ArrowUp');
  await expect.poll(() => fileLabel(page)).toBe('b.md');

  // A press elsewhere ends the mode.
  await page.locator('[data-tiru-document]').click({ position: { x: 5, y: 5 } });
  await page.keyboard.press('ArrowDown');
  await page.waitForTimeout(300);
  await expect(fileLabel(page)).resolves.toBe('b.md');
});

test('a linked folder lists its tree, sub-folders first, and sorts by the stored mode', async () => {
  const page = await openApp({ storage: { 'velt.folders': linkedProj, 'velt.folderSort': JSON.stringify({ fP: 'mtime-desc' }) } });
  const tree = page.locator('[data-tiru-linked-tree="fP"]');
  await tree.waitFor();
  await expect(tree.locator('.tiru-subfolder-row .tiru-folder-name').allTextContents()).resolves.toEqual(['new', 'old']);
  await expect(tree.locator('[data-tiru-nav-row]').evaluateAll((rows) => rows.map((row) => (row as HTMLElement).dataset.path))).resolves.toEqual(['/proj/top.md']);

  await tree.locator('.tiru-subfolder-row').first().click();
  await tree.locator('[data-path="/proj/new/second.md"]').click();
  await expect.poll(() => fileLabel(page)).toBe('second.md');
  // A linked file opens without joining the recent list.
  await expect(storedJson(page, 'velt.recent')).resolves.toBeNull();

  await page.locator('[data-folder-id="fP"].tiru-folder-header').click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Name (A–Z)' }).click();
  await expect(storedJson(page, 'velt.folderSort')).resolves.toEqual({ fP: 'name-asc' });
  await expect(tree.locator('.tiru-subfolder-row .tiru-folder-name').allTextContents()).resolves.toEqual(['new', 'old']);
});

test('a file added to a linked folder on disk shows at the next refresh; a removed folder leaves', async () => {
  const page = await openApp({ storage: { 'velt.folders': linkedProj } });
  const tree = page.locator('[data-tiru-linked-tree="fP"]');
  await tree.waitFor();
  await page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.core.fs.writeFile('/proj/late.md', new TextEncoder().encode('# Late\n')));
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await expect.poll(() => tree.locator('[data-path="/proj/late.md"]').count()).toBe(1);

  await page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.core.fs.rename('/proj', '/proj-gone'));
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await expect.poll(() => page.locator('[data-tiru-folder="fP"]').count()).toBe(0);
  await expect(storedJson(page, 'velt.folders')).resolves.toEqual([]);
});

test('renaming in place: a refused name stays under the row; the open document follows a good one', async () => {
  const page = await openApp({ storage: { 'velt.recent': recent('/docs/a.md', '/docs/b.md') } });
  await rowsIn(page, 'recent').nth(0).click();
  await expect.poll(() => fileLabel(page)).toBe('a.md');

  await rowsIn(page, 'recent').nth(0).dblclick();
  const field = section(page, 'recent').locator('.tiru-inline-rename input');
  await field.fill('bad/name');
  await field.press('Enter');
  await expect(section(page, 'recent').locator('.tiru-rename-error').textContent()).resolves.toBe("The file name can't contain / \\ :");
  expect((await bridgeCalls(page)).includes('rename_file')).toBe(false);
  await field.fill('b');
  await field.press('Enter');
  await expect(section(page, 'recent').locator('.tiru-rename-error').textContent()).resolves.toBe('A file with this name already exists');

  await field.fill('alpha');
  await field.press('Enter');
  await expect.poll(() => fileLabel(page)).toBe('alpha.md');
  await expect(rowPaths(page, 'recent')).resolves.toEqual(['/docs/alpha.md', '/docs/b.md']);
  await expect(fakeFile(page, '/docs/alpha.md')).resolves.toBe('# A\n');
});

test('pinned rows drop only on linked folders, which move the file on disk with an undo', async () => {
  const page = await openApp({
    storage: {
      'velt.recent': recent('/docs/a.md', '/docs/b.md'),
      'velt.folders': JSON.stringify([JSON.parse(linkedProj)[0], { id: 'fV', name: 'Reading', paths: [] }]),
      'velt.pinned': JSON.stringify(['/docs/a.md', '/elsewhere/gone.md']),
    },
  });
  await expect(rowPaths(page, 'pinned')).resolves.toEqual(['/docs/a.md']);
  const virtualHeader = page.locator('.tiru-folder-header[data-folder-id="fV"]');
  const linkedHeader = page.locator('.tiru-folder-header[data-folder-id="fP"]');

  await dragTo(page, rowsIn(page, 'pinned').first(), virtualHeader);
  await expect(storedJson(page, 'velt.folders')).resolves.toMatchObject([{ id: 'fP' }, { id: 'fV', paths: [] }]);

  await dragTo(page, rowsIn(page, 'pinned').first(), linkedHeader);
  await expect.poll(() => page.locator('.tiru-toast').textContent()).toContain('Moved to “proj”');
  await expect(fakeFile(page, '/proj/a.md')).resolves.toBe('# A\n');
  await expect(storedJson(page, 'velt.pinned')).resolves.toEqual(['/proj/a.md', '/elsewhere/gone.md']);
  await expect(rowPaths(page, 'recent')).resolves.toEqual(['/proj/a.md', '/docs/b.md']);

  await page.locator('.tiru-toast').getByRole('button', { name: 'Undo' }).click();
  await expect.poll(() => fakeFile(page, '/docs/a.md')).toBe('# A\n');
  await expect(fakeFile(page, '/proj/a.md')).resolves.toBeNull();
  await expect(rowPaths(page, 'recent')).resolves.toEqual(['/docs/a.md', '/docs/b.md']);
  await expect(page.locator('.tiru-toast').count()).resolves.toBe(0);
});

test('recent rows drag into a virtual folder and back; shift-click selects only ungrouped rows', async () => {
  const page = await openApp({
    storage: {
      'velt.recent': recent('/docs/a.md', '/docs/b.md', '/docs/c.md'),
      'velt.folders': JSON.stringify([{ id: 'fV', name: 'Reading', paths: ['/docs/b.md'] }]),
    },
  });
  await expect(rowPaths(page, 'recent')).resolves.toEqual(['/docs/a.md', '/docs/c.md']);
  await rowsIn(page, 'recent').nth(0).click({ modifiers: ['Control'] });
  await rowsIn(page, 'recent').nth(1).click({ modifiers: ['Shift'] });
  await expect(section(page, 'recent').locator('.tiru-file-row--selected').count()).resolves.toBe(2);

  await dragTo(page, rowsIn(page, 'recent').nth(1), page.locator('.tiru-folder-header[data-folder-id="fV"]'));
  await expect(storedJson(page, 'velt.folders')).resolves.toMatchObject([{ paths: ['/docs/b.md', '/docs/a.md', '/docs/c.md'] }]);
  await expect(rowPaths(page, 'recent')).resolves.toEqual([]);

  await dragTo(page, page.locator('[data-tiru-folder="fV"] [data-path="/docs/b.md"]'), section(page, 'recent').locator('h3'));
  await expect(rowPaths(page, 'recent')).resolves.toEqual(['/docs/b.md']);
});

test('tags: the filter follows tags.json as an agent edits it, and the tag editor writes it', async () => {
  const tagFile = (files: Record<string, string[]>) =>
    JSON.stringify({ version: 1, tags: [...new Set(Object.values(files).flat())], files: Object.fromEntries(Object.entries(files).map(([path, tags]) => [path, { tags, name: 'x', size: 1, mtime: 1 }])) });
  const page = await openApp({
    storage: { 'velt.recent': recent('/docs/a.md', '/docs/b.md') },
    fakeSetup: [(bridge) => bridge.core.fs.makeDirs('/home/user/.tiru')],
  });
  await expect(sidebar(page).getByRole('button', { name: 'Filter by tag' }).count()).resolves.toBe(0);
  await page.evaluate((text) => window.__TIRU_FAKE_BRIDGE__!.core.fs.writeFile('/home/user/.tiru/tags.json', new TextEncoder().encode(text)), tagFile({ '/docs/b.md': ['urgent'] }));
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  // All files are Markdown: only the tag filter shows.
  await sidebar(page).getByRole('button', { name: 'Filter by tag' }).click();
  await expect(sidebar(page).getByRole('button', { name: 'Filter by format' }).count()).resolves.toBe(0);
  await page.getByRole('menuitem', { name: 'urgent 1' }).click();
  await expect(rowPaths(page, 'filter')).resolves.toEqual(['/docs/b.md']);

  await rowsIn(page, 'recent').nth(0).click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Tag…' }).click();
  await page.getByRole('dialog', { name: 'Add tag' }).locator('input').fill('urgent，later work');
  await page.keyboard.press('Enter');
  await expect.poll(async () => JSON.parse((await fakeFile(page, '/home/user/.tiru/tags.json'))!).files['/docs/a.md']?.tags).toEqual(['urgent', 'later', 'work']);
  await expect.poll(() => rowPaths(page, 'filter')).toEqual(['/docs/a.md', '/docs/b.md']);
});

test('a renamed document keeps its unsaved edits: the draft moves to the new name and a save writes there', async () => {
  const page = await openApp({ storage: { 'velt.recent': recent('/docs/a.md') } });
  const badge = () => page.locator('[data-save-state]').getAttribute('data-save-state');
  const draftKey = (path: string) => `tiru.protected-document-draft.v2:${encodeURIComponent(`markdown:${path}`)}`;
  await rowsIn(page, 'recent').first().click();
  await page.locator('[data-tiru-view="MarkdownReader"]').waitFor();
  await page.locator('[data-tiru-topbar]').hover();
  await page.getByRole('button', { name: 'Edit' }).click();
  await pasteOverAll(page, '# A\n\nnot saved yet\n');
  await expect.poll(badge).toBe('draft-protected');

  await rowsIn(page, 'recent').first().dblclick();
  await section(page, 'recent').locator('.tiru-inline-rename input').fill('renamed');
  await page.keyboard.press('Enter');
  await expect.poll(() => fileLabel(page)).toBe('renamed.md');
  await expect(shownText(page)).resolves.toBe(plainOf('# A\n\nnot saved yet\n'));
  await expect.poll(() => storedJson(page, draftKey('/docs/renamed.md'))).toMatchObject({ content: '# A\n\nnot saved yet\n', path: '/docs/renamed.md' });
  // The old draft goes once the new one is stored in both places.
  await expect.poll(() => storedJson(page, draftKey('/docs/a.md'))).toBeNull();

  await page.locator('[data-tiru-topbar]').hover();
  await page.getByRole('button', { name: '● Save' }).click();
  await expect.poll(() => fakeFile(page, '/docs/renamed.md')).toBe('# A\n\nnot saved yet\n');
  await expect(fakeFile(page, '/docs/a.md')).resolves.toBeNull();
});

test('the tag strip above the open document adds typed tags and removes one', async () => {
  const page = await openApp({ storage: { 'velt.recent': recent('/docs/work/plan.md') } });
  const tagsOnDisk = async () => JSON.parse((await fakeFile(page, '/home/user/.tiru/tags.json')) ?? '{}').files?.['/docs/work/plan.md']?.tags;
  await rowsIn(page, 'recent').first().click();
  const strip = page.locator('[data-tiru-tag-bar]');
  await strip.getByRole('button', { name: 'Add tag' }).click();
  // The parent folder is offered at once.
  await strip.getByRole('button', { name: 'work' }).click();
  await expect.poll(tagsOnDisk).toEqual(['work']);
  await strip.getByRole('textbox', { name: 'Add tag' }).fill('q1, draft');
  await page.keyboard.press('Enter');
  await expect.poll(tagsOnDisk).toEqual(['work', 'q1', 'draft']);
  await strip.getByRole('button', { name: 'remove-tag-q1' }).click();
  await expect.poll(tagsOnDisk).toEqual(['work', 'draft']);
});

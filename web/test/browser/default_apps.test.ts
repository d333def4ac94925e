import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { DefaultOpenStatus, ExtStatus } from '../../src/bridge/commands/records';
import type { FakeBridge } from '../../src/bridge/fake/fake_bridge';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { argsOfCalls, injectEvent } from './fake_bridge_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

const STATUS_KEY = 'test:default-open-status';

// The fake desktop's defaults come from the page's storage, as setups cannot see the test's variables.
function desktopFromStorage(bridge: FakeBridge): void {
  const stored = localStorage.getItem('test:default-open-status');
  if (stored) bridge.core.defaultOpen = JSON.parse(stored);
  const text = (value: string) => new TextEncoder().encode(value);
  bridge.core.fs.makeDirs('/docs/notes');
  for (const name of ['a.md', 'b.markdown', 'c.md', 'd.pdf']) bridge.core.fs.writeFile(`/docs/${name}`, text('# Note\n'));
}

const ext = (name: string, fields: Partial<ExtStatus> = {}): ExtStatus => ({ ext: name, tiru: false, current: null, previous: null, ...fields });
const ours = (name: string, previous: string | null = null) => ext(name, { tiru: true, current: 'Tiru', previous });

const desktop = (mode: string): DefaultOpenStatus => ({
  mode,
  groups: [
    { id: 'markdown', exts: [ours('md', 'Text Editor'), ext('markdown', { current: 'Text Editor' })] },
    { id: 'image', exts: [ours('png'), ours('jpg'), ours('jpeg')] },
    { id: 'video', exts: [ext('mp4'), ext('mov')] },
    { id: 'pdf', exts: [ext('pdf', { current: 'Document Viewer' })] },
  ],
});
const allOff = (mode: string): DefaultOpenStatus => ({
  mode,
  groups: [
    { id: 'markdown', exts: [ext('md', { current: 'Text Editor' }), ext('markdown', { current: 'Text Editor' })] },
    { id: 'image', exts: [ext('png'), ext('jpg'), ext('jpeg')] },
    { id: 'video', exts: [ext('mp4'), ext('mov')] },
    { id: 'pdf', exts: [ext('pdf')] },
  ],
});

async function openApp(status: DefaultOpenStatus, storage: Record<string, string> = {}): Promise<Page> {
  const { page } = await harness.openPage('/', {
    storage: { 'velt.lang': 'en', 'tiru:default-open-intro:v1': '1', [STATUS_KEY]: JSON.stringify(status), ...storage },
    fakeSetup: [desktopFromStorage],
  });
  await page.locator('[data-tiru-topbar]').waitFor();
  return page;
}

async function openFromSettings(page: Page): Promise<void> {
  await page.locator('[data-tiru-settings-button]').click();
  await page.getByRole('menuitem', { name: 'Default apps…' }).click();
  await page.getByRole('dialog', { name: 'Open with Tiru by default' }).waitFor();
}

const rows = (page: Page) =>
  page.locator('[data-tiru-dop-group]').evaluateAll((labels) =>
    labels.map((label) => {
      const box = label.querySelector('input')!;
      const state = box.indeterminate ? 'mixed' : box.checked ? 'on' : 'off';
      return `${state}${box.disabled ? ' disabled' : ''} | ${(label as HTMLElement).innerText.replace(/\s*\n\s*/g, ' | ')}`;
    }),
  );

const dialogText = (page: Page) => page.locator('.tiru-dop-dialog').innerText();

describe('the dialog from the settings menu', () => {
  test.each([
    [
      'linux',
      'Once checked, double-clicking these files opens them in Tiru.',
      [
        'mixed | Notes / Markdown | .md .markdown | 1 of 2 formats use Tiru',
        'on | Images | .png .jpg .jpeg | Opens in Tiru · uncheck to go back to the system default',
        'off | Videos | .mp4 .mov',
        'off | PDF | .pdf | Currently opens in Document Viewer',
      ],
    ],
    [
      'mac',
      'macOS asks once',
      [
        'mixed | Notes / Markdown | .md .markdown | 1 of 2 formats use Tiru',
        'on | Images | .png .jpg .jpeg | Opens in Tiru · uncheck to go back to Preview',
        'off | Videos | .mp4 .mov',
        'off | PDF | .pdf | Currently opens in Document Viewer',
      ],
    ],
  ])('mode %s: its hint, rows and notes', async (mode, hint, expected) => {
    const page = await openApp(desktop(mode));
    await openFromSettings(page);
    await expect.poll(() => rows(page)).toEqual(expected);
    const text = await dialogText(page);
    expect(text).toContain(hint);
    expect(text).toContain('You can undo anytime in Settings → Default apps');
    if (mode === 'linux') expect(text).not.toMatch(/macOS|Windows/);
    await page.close();
  });

  test('mode "none": the build cannot change defaults, so no list', async () => {
    const page = await openApp({ mode: 'none', groups: [] });
    await openFromSettings(page);
    await expect.poll(() => dialogText(page)).toContain("This build can't change default apps.");
    await expect(rows(page)).resolves.toEqual([]);
    await page.close();
  });

  test('a mixed group switches off; checkboxes wait while a switch runs', async () => {
    const page = await openApp(desktop('linux'));
    const after = desktop('linux');
    after.groups[0] = { id: 'markdown', exts: [ext('md', { current: 'Text Editor' }), ext('markdown', { current: 'Text Editor' })] };
    await page.evaluate((answer) => {
      window.__TIRU_FAKE_BRIDGE__!.override('default_open_apply', async () => {
        await new Promise((release) => ((window as unknown as { releaseSwitch: unknown }).releaseSwitch = release));
        return answer;
      });
    }, after);
    await openFromSettings(page);
    await page.locator('[data-tiru-dop-group="markdown"] input').click();
    await expect.poll(() => rows(page).then((list) => list.every((row) => row.includes('disabled')))).toBe(true);
    await page.evaluate(() => (window as unknown as { releaseSwitch(): void }).releaseSwitch());
    await expect.poll(() => rows(page).then((list) => list[0])).toBe('off | Notes / Markdown | .md .markdown | Currently opens in Text Editor');
    await expect(argsOfCalls(page, 'default_open_apply')).resolves.toEqual([{ group: 'markdown', enable: false }]);
    await expect(page.getByRole('button', { name: 'Done' }).isVisible()).resolves.toBe(true);
    await page.close();
  });

  test('a failed switch says so and keeps the state read last', async () => {
    const page = await openApp(desktop('linux'));
    await page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.failNext('default_open_apply', 'I/O error'));
    await openFromSettings(page);
    await page.locator('[data-tiru-dop-group="video"] input').click();
    await page.getByRole('alert').filter({ hasText: "Couldn't open system settings. Please try again." }).waitFor();
    await expect(rows(page).then((list) => list[2])).resolves.toBe('off | Videos | .mp4 .mov');
    await page.keyboard.press('Escape');
    await page.locator('.tiru-dop-dialog').waitFor({ state: 'detached' });
    await page.close();
  });
});

test('the introduction comes once by itself, with "Not now"', async () => {
  const page = await openApp(allOff('linux'), { 'tiru:default-open-intro:v1': '' });
  await page.getByRole('dialog', { name: 'Open these files with Tiru by default?' }).waitFor();
  await expect(page.evaluate(() => localStorage.getItem('tiru:default-open-intro:v1'))).resolves.toBe('1');
  await page.getByRole('button', { name: 'Not now' }).click();
  await page.locator('.tiru-dop-dialog').waitFor({ state: 'detached' });
  await page.close();
});

describe('the nudge after repeated drops', () => {
  const drop = (page: Page, paths: string[]) => injectEvent(page, 'tiru://drag-drop', { paths, position: { x: 300, y: 300 } });

  async function dropThreeNotes(page: Page): Promise<void> {
    for (const paths of [['/docs/a.md'], ['/docs/b.markdown', '/docs/notes'], ['/docs/c.md', '/docs/d.pdf']]) {
      await drop(page, paths);
      await expect.poll(() => page.evaluate(() => localStorage.getItem('velt.recent') ?? '')).toContain(paths[0]!);
    }
  }

  test('"Yes" turns the card into the dialog and switches the group on', async () => {
    const page = await openApp(allOff('linux'));
    await dropThreeNotes(page);
    const card = page.locator('[data-tiru-dop-nudge]');
    await expect.poll(() => card.textContent()).toContain('Dragging Notes / Markdown into Tiru a lot? Open Notes / Markdown with Tiru by default');
    await card.getByRole('button', { name: 'Yes, set as default' }).click();
    await page.getByRole('dialog', { name: 'Open with Tiru by default' }).waitFor();
    await expect.poll(() => rows(page).then((list) => list[0])).toBe('on | Notes / Markdown | .md .markdown | Opens in Tiru · uncheck to go back to Text Editor');
    await expect(argsOfCalls(page, 'default_open_apply')).resolves.toEqual([{ group: 'markdown', enable: true }]);
    await expect(page.evaluate(() => localStorage.getItem('tiru:default-open-never:v1'))).resolves.toBeNull();
    await page.close();
  });

  test.each(['No thanks', 'Yes, set as default'])('"never" ticked is stored by "%s"', async (button) => {
    const page = await openApp(allOff('linux'));
    await dropThreeNotes(page);
    const card = page.locator('[data-tiru-dop-nudge]');
    await card.getByRole('checkbox', { name: "Don't remind me again" }).check();
    await card.getByRole('button', { name: button }).click();
    await card.waitFor({ state: 'detached' });
    await expect(page.evaluate(() => localStorage.getItem('tiru:default-open-never:v1'))).resolves.toBe('1');
    await page.close();
  });

  test('no card where defaults cannot change', async () => {
    const page = await openApp({ mode: 'none', groups: [] });
    await dropThreeNotes(page);
    await expect.poll(() => argsOfCalls(page, 'default_open_status').then((calls) => calls.length)).toBeGreaterThanOrEqual(1);
    await expect(page.locator('[data-tiru-dop-nudge]').count()).resolves.toBe(0);
    await page.close();
  });
});

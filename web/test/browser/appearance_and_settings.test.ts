import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { argsOfCalls } from './fake_bridge_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

const english = { 'velt.lang': 'en' };
const rootAttribute = (page: Page, name: string) => page.evaluate((attribute) => document.documentElement.getAttribute(attribute), name);
const rootProperty = (page: Page, name: string) =>
  page.evaluate((property) => document.documentElement.style.getPropertyValue(property), name);
const rowIds = (page: Page) =>
  page.locator('[data-tiru-settings-row]').evaluateAll((rows) => rows.map((row) => row.getAttribute('data-tiru-settings-row')));

async function openSettings(page: Page) {
  await page.locator('[data-tiru-settings-button]').click();
  await page.locator('[data-tiru-settings]').waitFor();
}

async function openAppearance(page: Page) {
  await openSettings(page);
  await page.getByRole('menuitem', { name: 'Appearance…' }).click();
  await page.getByRole('dialog', { name: 'Appearance' }).waitFor();
}

test('a dark Soft UI profile is in place before the first frame is drawn', async () => {
  const { page } = await harness.openPage('/', {
    storage: { ...english, 'velt:theme': 'dark', 'velt:skin': 'neu', 'velt:skin-accent': 'red' },
    beforePage: () => {
      requestAnimationFrame(() => {
        const root = document.documentElement;
        (window as unknown as { firstFrame: unknown }).firstFrame = {
          theme: root.getAttribute('data-theme'),
          skin: root.getAttribute('data-skin'),
          accent: root.style.getPropertyValue('--skin-accent-d'),
        };
      });
    },
  });
  await page.locator('[data-tiru-topbar]').waitFor();
  await expect(page.evaluate(() => (window as unknown as { firstFrame: unknown }).firstFrame)).resolves.toEqual({ theme: 'dark', skin: 'neu', accent: '#ff6b6b' });
  const background = await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--bg').trim());
  expect(background).toBe('#2b2e33');
  await expect.poll(() => argsOfCalls(page, 'set_titlebar_theme')).toEqual([{ dark: true }]);
});

describe('the settings menu', () => {
  test('its rows in order with the native menu, and the theme and language it changes', async () => {
    const { page, errors } = await harness.openPage('/', {
      storage: english,
      fakeSetup: [(bridge) => bridge.override('plugin:app|version', () => '1.4.2')],
    });
    await openSettings(page);
    await expect(rowIds(page)).resolves.toEqual(['heading', 'language', 'theme', 'appearance', 'auto-save-defaults', 'legal', 'default-apps', 'version']);
    await expect(page.locator('[data-tiru-settings-row="version"]').textContent()).resolves.toBe('Versionv1.4.2');

    await page.getByRole('button', { name: 'Dark', exact: true }).click();
    await expect.poll(() => rootAttribute(page, 'data-theme')).toBe('dark');
    await expect(page.evaluate(() => localStorage.getItem('velt:theme'))).resolves.toBe('dark');
    await expect.poll(() => argsOfCalls(page, 'set_titlebar_theme')).toEqual([{ dark: true }]);
    await page.getByRole('button', { name: 'Light', exact: true }).click();
    await expect.poll(() => rootAttribute(page, 'data-theme')).toBe(null);
    await expect.poll(() => argsOfCalls(page, 'set_titlebar_theme')).toEqual([{ dark: true }, { dark: false }]);

    await page.getByTitle('中文').click();
    await expect(page.locator('.tiru-settings-heading').textContent()).resolves.toBe('设置');
    await expect(page.evaluate(() => localStorage.getItem('velt.lang'))).resolves.toBe('zh');

    await page.getByRole('switch', { name: '已有外部文件 自动保存默认值' }).check();
    await expect(page.evaluate(() => localStorage.getItem('tiru.source-autosave-global.v1:external'))).resolves.toBe('on');
    await page.keyboard.press('Escape');
    await page.locator('[data-tiru-settings]').waitFor({ state: 'detached' });
    expect(errors).toEqual([]);
  });

  test('without a native menu the update row shows and asks for a check; a failed version call hides the version', async () => {
    const { page } = await harness.openPage('/', {
      storage: english,
      fakeSetup: [
        (bridge) => bridge.override('has_native_chrome', () => false),
        (bridge) => bridge.failAlways('plugin:app|version', 'no version'),
      ],
    });
    await page.evaluate(() => window.addEventListener('velt:check-update', () => ((window as unknown as { asked: boolean }).asked = true)));
    await openSettings(page);
    await expect(rowIds(page)).resolves.toEqual(['heading', 'language', 'theme', 'appearance', 'auto-save-defaults', 'update', 'legal', 'default-apps']);
    await page.locator('[data-tiru-settings-update] button').click();
    await expect(page.evaluate(() => (window as unknown as { asked?: boolean }).asked)).resolves.toBe(true);
    await expect(page.locator('[data-tiru-settings]').count()).resolves.toBe(0);
  });

  test('a narrow window reaches the settings through the more-actions menu', async () => {
    const { page } = await harness.openPage('/', { storage: english });
    await page.setViewportSize({ width: 600, height: 700 });
    await expect(page.locator('[data-tiru-settings-button]').count()).resolves.toBe(0);
    await page.getByRole('button', { name: 'More actions' }).click();
    await page.getByRole('menuitem', { name: '⚙ Settings' }).click();
    await page.locator('[data-tiru-settings]').waitFor();
  });
});

describe('the appearance dialog', () => {
  test('accents show only under Soft UI and colour it; the default look drops them', async () => {
    const { page, errors } = await harness.openPage('/', { storage: { ...english, 'velt:skin-accent': 'red' } });
    await openAppearance(page);
    await expect(page.locator('[data-tiru-accents]').count()).resolves.toBe(0);
    await expect(rootProperty(page, '--skin-accent-l')).resolves.toBe('');

    await page.locator('[data-tiru-skin-card="neu"]').click();
    await page.locator('[data-tiru-accents]').waitFor();
    await expect(rootAttribute(page, 'data-skin')).resolves.toBe('neu');
    await expect(rootProperty(page, '--skin-accent-l')).resolves.toBe('#d92d20');
    await page.getByRole('button', { name: 'Teal' }).click();
    await expect(rootProperty(page, '--skin-accent-l')).resolves.toBe('#0b8a9c');
    await expect(page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--accent').trim())).resolves.toBe('#0b8a9c');

    await page.locator('[data-tiru-skin-card="default"]').click();
    await expect(rootAttribute(page, 'data-skin')).resolves.toBe(null);
    await expect(rootProperty(page, '--skin-accent-l')).resolves.toBe('');
    await expect(page.locator('[data-tiru-accents]').count()).resolves.toBe(0);
    await page.getByRole('button', { name: 'Done' }).click();
    await expect(page.getByRole('dialog').count()).resolves.toBe(0);
    expect(errors).toEqual([]);
  });

  test("the agent's skins show by their names as typed, apply, and are removed after a second click", async () => {
    const palette = { light: { base: '#e0e5ec', accent: '#0066ff' }, dark: { base: '#2b2e33', accent: '#4d88ff' } };
    const skins = [
      { id: 'custom:aa', name: '\u200fשקיעה 🌅', ...palette },
      { id: 'custom:bb', name: '<img src=x onerror=alert(1)>', ...palette },
      { id: 'custom:cc', name: '&amp; "Paper"', ...palette, radius: 8 },
    ];
    const { page, errors } = await harness.openPage('/', { storage: { ...english, 'velt:custom-skins': JSON.stringify(skins) } });
    await openAppearance(page);
    const chips = page.locator('[data-tiru-skin-chip]');
    await expect(chips.evaluateAll((nodes) => nodes.map((node) => node.querySelector('.tiru-skin-chip-name')!.textContent))).resolves.toEqual([
      '\u200fשקיעה 🌅',
      '&amp; "Paper"',
    ]);
    await page.locator('[data-tiru-skin-chip="custom:cc"] .tiru-skin-chip-choose').click();
    await expect(rootAttribute(page, 'data-skin')).resolves.toBe('neu');
    await expect(rootProperty(page, '--cs-radius')).resolves.toBe('8px');

    const remove = page.locator('[data-tiru-skin-chip="custom:cc"] .tiru-skin-chip-remove');
    await remove.click();
    await expect(remove.textContent()).resolves.toBe('Remove?');
    await page.mouse.move(0, 0);
    await expect(remove.textContent()).resolves.toBe('×');
    await remove.click();
    await remove.click();
    await expect(chips.count()).resolves.toBe(1);
    await expect(rootAttribute(page, 'data-skin')).resolves.toBe(null);
    await expect(rootProperty(page, '--cs-radius')).resolves.toBe('');
    expect(errors).toEqual([]);
  });

  test("an agent's change shows a notice whose Undo returns to the look before", async () => {
    const { page } = await harness.openPage('/', {
      storage: { ...english, 'velt:skin': 'neu', 'velt:skin-prev': JSON.stringify({ skin: 'default', accent: 'blue', custom: '#0066ff' }) },
    });
    await page.locator('[data-tiru-topbar]').waitFor();
    await page.evaluate(() =>
      window.dispatchEvent(new CustomEvent('tiru-skin-change', { detail: { by: 'agent', prefs: { skin: 'neu', accent: 'blue', custom: '#0066ff' } } })),
    );
    const notice = page.locator('[data-tiru-skin-notice]');
    await expect(notice.locator('span').textContent()).resolves.toBe('Switched to “Soft UI”');
    await notice.getByRole('button', { name: 'Undo' }).click();
    await expect(notice.count()).resolves.toBe(0);
    await expect(rootAttribute(page, 'data-skin')).resolves.toBe(null);
    await expect(page.evaluate(() => localStorage.getItem('velt:skin'))).resolves.toBe('default');
  });
});

describe('the notices', () => {
  async function openNotices(page: Page) {
    await openSettings(page);
    await page.getByRole('button', { name: 'Open source licenses' }).click();
    await page.getByRole('dialog', { name: 'Third-Party Open Source Notices' }).waitFor();
  }

  test('search, the count, one open row at a time and Copy all', async () => {
    const { page, errors } = await harness.openPage('/', { storage: english });
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    await openNotices(page);
    const count = page.locator('[data-tiru-notices-count]');
    await count.waitFor();
    const total = Number((await count.textContent())!.split(' / ')[0]);
    expect(total).toBeGreaterThan(50);
    await expect(count.textContent()).resolves.toBe(`${total} / ${total} open source components`);

    await page.getByRole('searchbox', { name: 'Search components…' }).fill('  Apache ');
    const rows = page.locator('.tiru-notice-row');
    const shown = await rows.count();
    expect(shown).toBeGreaterThan(0);
    expect(shown).toBeLessThan(total);
    await expect(count.textContent()).resolves.toBe(`${shown} / ${total} open source components`);
    for (const text of await rows.allTextContents()) expect(text.toLowerCase()).toContain('apache');

    await rows.nth(0).click();
    await rows.nth(1).click();
    await expect(page.locator('.tiru-notice-detail').count()).resolves.toBe(1);
    await expect(rows.nth(1).getAttribute('aria-expanded')).resolves.toBe('true');
    await expect(page.locator('.tiru-notice-detail pre').last().textContent()).resolves.toMatch(/Apache License|Licensed under the Apache/);

    await page.getByRole('button', { name: 'Copy all' }).click();
    await page.getByRole('button', { name: 'Copied' }).waitFor();
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    expect(copied.startsWith(`Third-party open source notices (${total} components`)).toBe(true);
    await page.getByRole('button', { name: 'Copy all' }).waitFor({ timeout: 3_000 });

    await page.mouse.click(5, 5);
    await expect(page.getByRole('dialog').count()).resolves.toBe(0);
    expect(errors).toEqual([]);
  });

  // Three starts of the page: more than the default time on a busy machine.
  test('a notices file that cannot be loaded stays failed until the page reloads', async () => {
    const { page } = await harness.openPage('/', { storage: english });
    await page.route('**/third-party-notices.json', (route) => route.fulfill({ status: 500, body: 'broken' }));
    await openNotices(page);
    const list = page.locator('[data-tiru-notices="failed"]');
    await expect(list.textContent()).resolves.toBe('Failed to load the license text');
    await page.keyboard.press('Escape');
    await page.unroute('**/third-party-notices.json');
    await openNotices(page);
    await expect(list.textContent()).resolves.toBe('Failed to load the license text');
    await page.reload();
    await openNotices(page);
    await page.locator('[data-tiru-notices="loaded"]').waitFor();
  }, 60_000);
});

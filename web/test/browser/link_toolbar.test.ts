// The toolbar over an ordinary link on the real block editor.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { blockEditor, editingMarkdown, expectSaved } from './block_editor_page.ts';
import { answerWith, argsOfCalls } from './fake_bridge_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

const toolbar = (page: Page) => page.getByRole('toolbar', { name: 'Link actions' });
const notice = (page: Page) => page.locator('.tiru-editor-notice');

async function hoverLink(page: Page, text: string): Promise<void> {
  await blockEditor(page).locator('a', { hasText: text }).hover();
  await toolbar(page).waitFor();
}

test('hovering a link shows its toolbar; Open passes only http(s) addresses to the opener', async () => {
  const { page } = await editingMarkdown(harness, '# Links\n\nsee [site](https://a.example/) and [mail](mailto:a@b.example) and [titled](https://t.example/ "x")\n');
  await answerWith(page, 'plugin:opener|open_url', [null]);
  await hoverLink(page, 'site');
  await expect(toolbar(page).getByRole('button').allTextContents()).resolves.toEqual(['Open', 'Edit', 'Unlink', 'Display']);
  await toolbar(page).getByRole('button', { name: 'Open' }).click();
  await expect.poll(() => argsOfCalls(page, 'plugin:opener|open_url')).toEqual([{ url: 'https://a.example/' }]);
  await page.keyboard.press('Escape');
  await expect.poll(() => toolbar(page).count()).toBe(0);
  await hoverLink(page, 'mail');
  await toolbar(page).getByRole('button', { name: 'Open' }).click();
  await expect.poll(() => notice(page).textContent()).toBe('Unsafe link blocked');
  await expect(argsOfCalls(page, 'plugin:opener|open_url')).resolves.toHaveLength(1);
  await page.keyboard.press('Escape');
  await blockEditor(page).locator('a', { hasText: 'titled' }).hover();
  await page.waitForTimeout(500);
  await expect(toolbar(page).count()).resolves.toBe(0);
});

test('Edit takes only a safe address; Unlink leaves the text; both are saved', async () => {
  const { page, path } = await editingMarkdown(harness, '# Links\n\nsee [one](https://a.example/) and [two](https://b.example/)\n');
  await hoverLink(page, 'one');
  await toolbar(page).getByRole('button', { name: 'Edit' }).click();
  const address = toolbar(page).getByLabel('Link address');
  await expect(address.inputValue()).resolves.toBe('https://a.example/');
  await address.fill('ftp://files.example/');
  await toolbar(page).getByRole('button', { name: 'Save' }).click();
  await expect.poll(() => notice(page).textContent()).toBe('Enter a safe http(s) address');
  await address.fill('https://new.example/x');
  await address.press('Enter');
  await expect.poll(() => notice(page).textContent()).toBe('Link updated');
  await expect.poll(() => toolbar(page).count()).toBe(0);
  await hoverLink(page, 'two');
  await toolbar(page).getByRole('button', { name: 'Unlink' }).click();
  await expect.poll(() => notice(page).textContent()).toBe('Link removed');
  await expectSaved(page, path, '# Links\n\nsee [one](https://new.example/x) and two\n');
});

test("Display opens the display picker 44 px below the toolbar's top", async () => {
  const { page } = await editingMarkdown(harness, '# Links\n\n[alone](https://a.example/)\n');
  await hoverLink(page, 'alone');
  const toolbarTop = (await toolbar(page).boundingBox())!.y;
  await toolbar(page).getByRole('button', { name: 'Display' }).click();
  const picker = page.getByRole('dialog', { name: 'Choose link display' });
  await picker.waitFor();
  await expect(picker.boundingBox().then((box) => Math.round(box!.y - toolbarTop))).resolves.toBe(44);
});

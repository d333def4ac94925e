import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { blockEditor, caretAfter, diskText, editingMarkdown, OWN_COPY_TYPE, recordCopies, recordedCopies } from './block_editor_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

interface Clipboard {
  text?: string;
  html?: string;
  // PNG files by name
  images?: string[];
  // any other types, with their values
  other?: Record<string, string>;
}

// A real paste event into the editor, as the system clipboard would send it.
function paste(page: Page, clipboard: Clipboard): Promise<void> {
  return blockEditor(page).evaluate((element, { text, html, images, other }) => {
    const data = new DataTransfer();
    for (const [type, value] of Object.entries(other ?? {})) data.setData(type, value);
    if (text !== undefined) data.setData('text/plain', text);
    if (html !== undefined) data.setData('text/html', html);
    const pixel = Uint8Array.from(atob('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=='), (c) => c.charCodeAt(0));
    for (const name of images ?? []) data.items.add(new File([pixel], name, { type: 'image/png' }));
    element.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, clipboard);
}

const fileExists = (page: Page, path: string) => page.evaluate((file) => window.__TIRU_FAKE_BRIDGE__!.core.fs.isFile(file), path);

test('an image pasted into an empty line is stored beside the document and the saved text points at it', async () => {
  const { page, path } = await editingMarkdown(harness, '# Pictures\n\nabove\n');
  const stem = path.replace(/\.md$/, '');
  const folder = stem.slice(stem.lastIndexOf('/') + 1);
  await caretAfter(page, 'above');
  await page.keyboard.press('Enter');
  await paste(page, { images: ['image.png', 'image.png'] });
  await expect.poll(() => fileExists(page, `${stem}.assets/image-2.png`)).toBe(true);
  await expect(fileExists(page, `${stem}.assets/image.png`)).resolves.toBe(true);
  await page.keyboard.press('Control+s');
  await expect.poll(() => diskText(page, path)).toMatch(new RegExp(`^# Pictures\\n\\nabove\\n\\n!\\[\\]\\(${folder}\\.assets/image\\.png\\)\\n.*\\n\\n!\\[\\]\\(${folder}\\.assets/image-2\\.png\\)\\n`));
  const shown = blockEditor(page).locator('.milkdown-image-block img').first();
  await expect.poll(() => shown.evaluate((image) => (image as HTMLImageElement).naturalWidth)).toBe(1);
});

test('a pasted web address becomes a link, an unsafe one is refused', async () => {
  const { page, path } = await editingMarkdown(harness, '# Links\n\nsee\n');
  await caretAfter(page, 'see');
  await page.keyboard.type(' ');
  await paste(page, { text: 'JavaScript:alert(1)' });
  await paste(page, { text: 'https://example.com/a' });
  await page.getByRole('dialog').waitFor();
  await page.keyboard.press('Escape');
  await page.keyboard.press('Control+s');
  await expect.poll(() => diskText(page, path)).toBe('# Links\n\nsee <https://example.com/a>\n');
});

test('a pasted address shown as its title link takes the title the program fetched', async () => {
  const { page, path } = await editingMarkdown(harness, '# Links\n\nsee\n');
  await page.evaluate(() => {
    window.__TIRU_FAKE_BRIDGE__!.core.linkPages.set('https://example.com/a', { status: 200, contentType: 'text/html; charset=utf-8', body: '<html><title>  Example\n page </title></html>' });
  });
  await caretAfter(page, 'see');
  await page.keyboard.type(' ');
  await paste(page, { text: 'https://example.com/a' });
  await page.getByRole('dialog').getByRole('button', { name: /Title link/ }).click();
  await page.keyboard.press('Control+s');
  await expect.poll(() => diskText(page, path)).toBe('# Links\n\nsee [Example page](https://example.com/a)\n');
});

test('HTML from a web page is reduced to text, palette colours and real images', async () => {
  const { page, path } = await editingMarkdown(harness, '# Web\n\nend\n');
  await caretAfter(page, 'end');
  await page.keyboard.press('Enter');
  await paste(page, {
    text: 'x',
    html: '<meta charset="utf-8"><u data-tiru-format="underline">u</u><div style="font-size:30px">Plain <span style="color: rgb(216, 57, 49)">red</span></div><img src="https://t.example/p.gif" width="1" height="1" alt="pixel"><p><a href="file:///etc/passwd">local</a> <a href="https://a.example/" onclick="x()">web</a></p><form><input value="typed"></form>',
  });
  await page.keyboard.press('Control+s');
  await expect.poll(() => diskText(page, path)).toBe(
    '# Web\n\nend\n\n<u data-tiru-format="underline">u</u>\n\nPlain <span data-tiru-text-color="red" style="color:#d83931">red</span>\n\npixel\n\nlocal [web](https://a.example/)\n',
  );
});

test('a pasted address alone on its line can become a bookmark card', async () => {
  const { page, path } = await editingMarkdown(harness, '# Marks\n\nabove\n');
  await caretAfter(page, 'above');
  await page.keyboard.press('Enter');
  await paste(page, { text: 'https://www.example.com/a' });
  await page.getByRole('button', { name: /Web bookmark|网页书签/ }).click();
  await expect.poll(() => blockEditor(page).locator('p[data-tiru-rich-link="bookmark"]').textContent()).toBe('example.com');
  await page.keyboard.press('Control+s');
  await expect.poll(() => diskText(page, path)).toBe('# Marks\n\nabove\n\n[example.com](https://www.example.com/a "tiru:bookmark")\n');
});

test('the bookmark entry asks for an address and refuses an unsupported one', async () => {
  const { page, path } = await editingMarkdown(harness, '# Media\n\nabove\n');
  await caretAfter(page, 'above');
  await page.keyboard.press('Enter');
  await page.keyboard.type('/bookmark');
  await page.keyboard.press('Enter');
  const dialog = page.getByRole('dialog');
  await dialog.locator('input').first().fill('ftp://files.example/x');
  await dialog.locator('button[type="submit"]').click();
  await expect.poll(() => dialog.getByRole('alert').textContent()).toMatch(/doesn't support|不支持/);
  await dialog.locator('input').first().fill('docs.example/start');
  await dialog.locator('button[type="submit"]').click();
  await expect.poll(() => dialog.count()).toBe(0);
  await page.keyboard.press('Control+s');
  // the empty line after the block keeps the caret and adds nothing to the file's end
  await expect.poll(() => diskText(page, path)).toBe('# Media\n\nabove\n\n[docs.example](https://docs.example/start "tiru:bookmark")\n');
});

test.each([
  { marked: true, saved: /^# Pics\n\n!\[\]\(pics\/a\.png\)\n\nend\n\n!\[\]\(pics\/a\.png\)\n<!-- tiru:image-ratio=[\d.]+ -->\n$/ },
  // a foreign copy of the same text may not bring a local picture in
  { marked: false, saved: /^# Pics\n\n!\[\]\(pics\/a\.png\)\n\nend\n$/ },
])('an image block copied from its grip and pasted back keeps its picture only with this run\'s marker (marked: $marked)', async ({ marked, saved }) => {
  const { page, path } = await editingMarkdown(harness, '# Pics\n\n![](pics/a.png)\n\nend\n');
  await recordCopies(page);
  const image = blockEditor(page).locator('.milkdown-image-block').first();
  await image.hover();
  const grip = page.locator('.milkdown-block-handle .operation-item').last();
  await grip.waitFor({ state: 'visible' });
  await grip.click({ modifiers: ['Control'] });
  await expect.poll(() => blockEditor(page).locator('.block-selected-single').count()).toBe(1);
  await page.keyboard.press('Control+c');
  await expect.poll(() => recordedCopies(page).then((copies) => copies.length)).toBe(1);
  const { data } = (await recordedCopies(page))[0]!;
  // the copy leaves the document, so its picture is named by its full path
  expect(data['text/plain']).toMatch(/^!\[\]\(\/docs\/pics\/a\.png\)/);
  expect(data['text/html']).toContain('src="/docs/pics/a.png"');
  await page.keyboard.press('Escape');
  await caretAfter(page, 'end');
  await page.keyboard.press('Enter');
  const { 'text/plain': text, 'text/html': html, ...other } = data;
  if (!marked) delete other[OWN_COPY_TYPE];
  await paste(page, { text, html, other });
  await page.waitForTimeout(600);
  await page.keyboard.press('Control+s');
  await expect.poll(() => diskText(page, path)).toMatch(saved);
});

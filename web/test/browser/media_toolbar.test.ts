// The node toolbar over images, rich-link blocks and formulas on the real block editor: each
// action's result is saved, and a refused value keeps the form open.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { blockEditor, editingMarkdown, savedText } from './block_editor_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

// A 1×1 PNG, so the image block shows a loaded image.
const PIXEL = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==';

const toolbar = (page: Page) => page.locator('.editor-node-toolbar');
const notice = (page: Page) => page.locator('.tiru-editor-notice');


// An uncompressed 24-bit bitmap of one colour.
function solidBitmap(width: number, height: number): Buffer {
  const row = Math.ceil((width * 3) / 4) * 4;
  const file = Buffer.alloc(54 + row * height, 0x80);
  file.write('BM', 0, 'latin1');
  for (const [offset, value] of [[2, file.length], [10, 54], [14, 40], [18, width], [22, height], [34, row * height]] as const) file.writeUInt32LE(value, offset);
  file.writeUInt16LE(1, 26);
  file.writeUInt16LE(24, 28);
  file.fill(0, 30, 34);
  file.fill(0, 38, 54);
  return file;
}

async function openImage(page: Page, index = 0): Promise<void> {
  await blockEditor(page).locator('.milkdown-image-block .image-wrapper').nth(index).click();
  await expect.poll(() => toolbar(page).getAttribute('aria-label')).toBe('Image actions');
}

test('an image gets its description as alt text; an unsafe or unchanged source is refused; alone it joins no row', async () => {
  const { page, path } = await editingMarkdown(harness, `# I\n\ntext\n\n![](${PIXEL})\n\nend\n`);
  await openImage(page);
  await toolbar(page).getByRole('button', { name: 'Description' }).click();
  await page.getByRole('textbox', { name: 'Image description' }).fill('  A dot  ');
  await toolbar(page).getByRole('button', { name: 'Save' }).click();
  await expect.poll(() => notice(page).textContent()).toBe('Image description saved to alt');
  await expect(toolbar(page).count()).resolves.toBe(0);

  await openImage(page);
  await toolbar(page).getByRole('button', { name: 'Replace source' }).click();
  for (const source of ['javascript:alert(1)', PIXEL]) {
    await page.getByRole('textbox', { name: 'Image source' }).fill(source);
    await toolbar(page).getByRole('button', { name: 'Save' }).click();
    await expect.poll(() => notice(page).textContent()).toBe('Enter a safe image source');
    await expect(page.getByRole('textbox', { name: 'Image source' }).isVisible()).resolves.toBe(true);
  }
  await toolbar(page).getByRole('button', { name: 'Cancel' }).click();
  await toolbar(page).getByRole('button', { name: 'Side by side with next image' }).click();
  await expect.poll(() => notice(page).textContent()).toBe('Put another image right above or below first (up to 3 per row)');
  // A changed image carries its ratio on the line after it.
  await expect.poll(() => savedText(page, path)).toBe(`# I\n\ntext\n\n![A dot](${PIXEL})\n<!-- tiru:image-ratio=1.00 -->\n\nend\n`);
});

test('the second of two images joins the first in one row, which is saved as a layout', async () => {
  const { page, path } = await editingMarkdown(harness, `# I\n\n![a](${PIXEL})\n\n![b](${PIXEL})\n\nend\n`);
  await openImage(page, 1);
  await toolbar(page).getByRole('button', { name: 'Side by side with next image' }).click();
  await expect.poll(() => notice(page).textContent()).toBe('Images placed in one row');
  // Both images are square once loaded, so the row gives them equal room by their shape.
  await expect.poll(() => blockEditor(page).locator('.tiru-persistent-layout-view.is-image-row').evaluate((row) => (row as HTMLElement).style.gridTemplateColumns)).toBe('1fr 1fr');
  const figure = (alt: string) => `<figure data-tiru-image="1" data-tiru-ratio="1"><img src="${PIXEL}" alt="${alt}"></figure>`;
  const row = ['<div data-tiru-layout="1" data-tiru-columns="2" data-tiru-widths="5000,5000">', '  <section data-tiru-column="0">', `    ${figure('a')}`, '  </section>', '  <section data-tiru-column="1">', `    ${figure('b')}`, '  </section>', '</div>'].join('\n');
  await expect.poll(() => savedText(page, path)).toBe(`# I\n\n${row}\n\nend\n`);
});

test('clicking a bookmark opens its toolbar instead of the link; its source is checked; Display makes it a text link', async () => {
  const { page, path } = await editingMarkdown(harness, '# B\n\n[Example](https://example.com/ "tiru:bookmark")\n\nend\n');
  const card = blockEditor(page).locator('[data-tiru-rich-link="bookmark"]');
  await card.click();
  await expect.poll(() => toolbar(page).getAttribute('aria-label')).toBe('Web bookmark actions');
  await toolbar(page).getByRole('button', { name: 'Edit source' }).click();
  const source = page.getByRole('textbox', { name: 'Node source' });
  await source.fill('ftp://example.com/');
  await toolbar(page).getByRole('button', { name: 'Save' }).click();
  await expect.poll(() => notice(page).textContent()).toBe('Enter a safe, supported source');
  await source.fill('example.org');
  await toolbar(page).getByRole('button', { name: 'Save' }).click();
  await expect.poll(() => notice(page).textContent()).toBe('Source updated');
  await expect.poll(() => savedText(page, path)).toBe('# B\n\n[Example](https://example.org/ "tiru:bookmark")\n\nend\n');

  await card.click();
  await toolbar(page).getByRole('button', { name: 'Display' }).click();
  await expect.poll(() => notice(page).textContent()).toBe('Shown as a text link');
  await expect.poll(() => savedText(page, path)).toBe('# B\n\n[Example](https://example.org/)\n\nend\n');
});

test('an inline formula opens the equation toolbar, and Delete removes only the formula', async () => {
  const { page, path } = await editingMarkdown(harness, '# F\n\nsum $x^2$ here\n');
  await blockEditor(page).locator('span[data-type="math_inline"]').click();
  await expect.poll(() => toolbar(page).getAttribute('aria-label')).toBe('Equation actions');
  await toolbar(page).getByRole('button', { name: 'Delete', exact: true }).click();
  await expect.poll(() => notice(page).textContent()).toBe('Node deleted');
  await expect.poll(() => savedText(page, path)).toBe('# F\n\nsum  here\n');
});

test('dragging the right handle of a centred image 10 px outward widens it by 20 px, and the ratio is saved', async () => {
  const source = `data:image/bmp;base64,${solidBitmap(200, 100).toString('base64')}`;
  const { page, path } = await editingMarkdown(harness, `# W\n\n![](${source})\n\nend\n`);
  const image = blockEditor(page).locator('.milkdown-image-block img');
  await expect.poll(() => image.evaluate((element) => (element as HTMLImageElement).naturalWidth)).toBe(200);
  const before = (await image.boundingBox())!;
  await page.mouse.move(before.x + before.width / 2, before.y + before.height / 2);
  const handle = page.locator('.tiru-image-width-handle.is-right');
  await expect.poll(() => handle.isVisible()).toBe(true);
  const grip = (await handle.boundingBox())!;
  await page.mouse.move(grip.x + grip.width / 2, grip.y + grip.height / 2);
  await page.mouse.down();
  await page.mouse.move(grip.x + grip.width / 2 + 10, grip.y + grip.height / 2, { steps: 4 });
  await page.mouse.up();
  await expect.poll(async () => Math.round((await image.boundingBox())!.width - before.width)).toBe(20);
  await expect.poll(() => savedText(page, path)).toBe(`# W\n\n![](${source})\n<!-- tiru:image-ratio=1.10 -->\n\nend\n`);
});

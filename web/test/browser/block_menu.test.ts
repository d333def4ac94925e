// The block menu on the real block editor: opening, search, keys and its actions, saved.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { blockEditor, caretAfter, editingMarkdown, expectSaved, OWN_COPY_TYPE, recordCopies, recordedCopies } from './block_editor_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

const menu = (page: Page) => page.locator('.tiru-block-menu');
const shownItems = (page: Page) => menu(page).locator('.tiru-block-menu__item:visible .tiru-block-menu__label').allTextContents();

test('the title has no menu; Ctrl+/ opens one for the caret\'s block, and turning a quote into text joins its paragraphs', async () => {
  const { page, path } = await editingMarkdown(harness, '# Title\n\n> q1\n>\n> q2\n\nlast\n');
  await caretAfter(page, 'Title');
  await page.keyboard.press('Alt+Shift+M');
  await page.waitForTimeout(100);
  await expect(menu(page).count()).resolves.toBe(0);
  await caretAfter(page, 'q2');
  await page.keyboard.press('Control+/');
  await expect.poll(() => menu(page).getAttribute('aria-label')).toBe('Block actions');
  await expect(menu(page).locator('.tiru-block-menu__scope').textContent()).resolves.toBe('Applies to 1 block');
  await expect(menu(page).locator('[role="menuitemradio"][aria-checked="true"]').first().textContent()).resolves.toContain('Quote');
  await expect.poll(() => page.evaluate(() => document.activeElement?.className)).toBe('tiru-block-menu__search');
  await menu(page).locator('.is-type', { hasText: 'Text' }).click();
  await expect.poll(() => menu(page).count()).toBe(0);
  await expectSaved(page, path, '# Title\n\nq1q2\n\nlast\n');
});

test('a click on the grip opens the menu; the search narrows it and Enter runs the first match', async () => {
  const { page, path } = await editingMarkdown(harness, '# Title\n\none\n\ntwo\n');
  await blockEditor(page).locator('p', { hasText: 'one' }).hover();
  const grip = page.locator('.milkdown-block-handle .operation-item').last();
  await grip.waitFor({ state: 'visible' });
  await grip.click();
  await expect.poll(() => menu(page).isVisible()).toBe(true);
  await expect.poll(() => page.evaluate(() => document.activeElement?.className)).toBe('tiru-block-menu__search');
  await page.keyboard.type('zzz');
  await expect.poll(() => menu(page).locator('.tiru-block-menu__empty').isVisible()).toBe(true);
  await page.keyboard.press('Control+a');
  await page.keyboard.type('duplicate');
  await expect.poll(() => shownItems(page)).toEqual(['Duplicate']);
  await page.keyboard.press('Enter');
  await expect.poll(() => menu(page).count()).toBe(0);
  await expectSaved(page, path, '# Title\n\none\n\none\n\ntwo\n');
});

test('keys move among the buttons, moves are disabled at the ends, Delete deletes and Escape closes', async () => {
  const { page, path } = await editingMarkdown(harness, '# Title\n\none\n\ntwo\n\nthree\n');
  await caretAfter(page, 'three');
  await page.keyboard.press('Control+/');
  await expect.poll(() => menu(page).isVisible()).toBe(true);
  await expect(menu(page).locator('[data-action="move-down"]').isDisabled()).resolves.toBe(true);
  await expect(menu(page).locator('[data-action="move-up"]').isDisabled()).resolves.toBe(false);
  await page.keyboard.press('Escape');
  await expect.poll(() => menu(page).count()).toBe(0);
  // Escape puts the caret back into the block twice, the second time 80 ms later
  await page.waitForTimeout(150);
  await caretAfter(page, 'one');
  await page.keyboard.press('Control+/');
  await expect.poll(() => page.evaluate(() => document.activeElement?.className)).toBe('tiru-block-menu__search');
  await page.keyboard.press('Tab');
  await expect.poll(() => page.evaluate(() => (document.activeElement as HTMLElement | null)?.className)).toContain('is-type-shortcut');
  await page.keyboard.press('Shift+Tab');
  await expect.poll(() => page.evaluate(() => (document.activeElement as HTMLElement | null)?.dataset.action)).toBe('delete');
  await page.keyboard.press('Backspace');
  await expect.poll(() => menu(page).count()).toBe(0);
  await expectSaved(page, path, '# Title\n\ntwo\n\nthree\n');
});

test('copy gives the block\'s Markdown through a marked copy, and a table added below comes right after the block', async () => {
  const { page, path } = await editingMarkdown(harness, '# Title\n\n- a\n- b\n\nend\n');
  await recordCopies(page);
  // with the caret in an item the menu acts on that item
  await blockEditor(page).locator('li p', { hasText: 'a' }).click();
  await page.keyboard.press('Control+/');
  await expect(menu(page).locator('.tiru-block-menu__note').textContent()).resolves.toBe('Portable Markdown list hierarchy');
  await expect(menu(page).locator('[data-action="list-sink"]').isDisabled()).resolves.toBe(true);
  await menu(page).locator('[data-action="copy"]').click();
  await expect.poll(() => recordedCopies(page).then((copies) => copies.length)).toBe(1);
  const { data } = (await recordedCopies(page))[0]!;
  expect(data['text/plain']).toBe('- a');
  expect(data['text/html']).toMatch(/^<ul [^>]*data-pm-slice="0 0 \[\]">.*<p>a<\/p>.*<\/ul>$/);
  expect(data[OWN_COPY_TYPE]).toMatch(/^[0-9a-f-]{36}$/);
  await expect(page.locator('.tiru-editor-notice').textContent()).resolves.toBe('Block copied');
  await caretAfter(page, 'a');
  await page.keyboard.press('Control+/');
  await menu(page).locator('[data-insert="table"]').click();
  await page.locator('.tiru-block-menu [role="grid"]').waitFor();
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('Enter');
  await expect.poll(() => menu(page).count()).toBe(0);
  await expectSaved(page, path, '# Title\n\n- a\n- b\n\n|   |   |\n| - | - |\n|   |   |\n\nend\n');
});

test('the grip names its block and opens the menu from the keyboard; a paste closes the menu', async () => {
  const { page } = await editingMarkdown(harness, '# Title\n\none\n\n## Part\n');
  const entry = page.locator('.milkdown-block-handle .tiru-block-entry');
  await blockEditor(page).locator('h2', { hasText: 'Part' }).hover();
  await expect.poll(() => entry.getAttribute('aria-label')).toBe('Heading 2 · Block actions and drag');
  await expect(entry.getAttribute('data-block-type')).resolves.toBe('h2');
  await expect(entry.locator('.tiru-block-entry__type').textContent()).resolves.toBe('H2');
  await expect(entry.getAttribute('aria-description')).resolves.toMatch(/^Drag to reorder · (⌘|Ctrl\+)\/ opens the current block menu · Cmd\/Ctrl-click to select multiple$/);
  await entry.focus();
  await page.keyboard.press('Enter');
  await expect.poll(() => menu(page).isVisible()).toBe(true);
  await expect(menu(page).locator('[role="menuitemradio"][aria-checked="true"]').first().textContent()).resolves.toContain('Heading 2');
  await blockEditor(page).evaluate((element) => {
    const data = new DataTransfer();
    data.setData('text/plain', 'pasted');
    element.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  });
  await expect.poll(() => menu(page).count()).toBe(0);
});

// The framework's handle selected the pressed block as a node of its own: that selection
// outlived the menu, and the floating selection buttons showed over the next lines.
test.each([
  { name: 'a click, then Copy', target: 'one', press: 'click', close: '[data-action="copy"]' },
  { name: 'a click beside a list item, then a press outside the menu', target: 'b', press: 'click', close: null },
  { name: 'a drag given up with Escape', target: 'one', press: 'drag', close: null },
])('a grip press leaves no selection of the block behind: $name', async ({ target, press, close }) => {
  const { page } = await editingMarkdown(harness, '# Title\n\none\n\n- a\n- b\n- c\n\nend\n');
  const grip = page.locator('.milkdown-block-handle .operation-item').last();
  const line = (await blockEditor(page).locator('p').filter({ hasText: new RegExp(`^${target}$`) }).boundingBox())!;
  await page.mouse.move(line.x + 20, line.y + line.height / 2);
  await expect.poll(async () => {
    const handle = await grip.boundingBox();
    return handle !== null && Math.abs(handle.y + handle.height / 2 - (line.y + line.height / 2)) < line.height / 2;
  }).toBe(true);
  const nodeSelections = () => page.locator('.ProseMirror-selectednode').count();
  if (press === 'click') {
    await grip.click();
    await expect.poll(() => menu(page).isVisible()).toBe(true);
    await expect(nodeSelections()).resolves.toBe(0);
    if (close) await menu(page).locator(close).click();
    else await page.mouse.click(1000, 600);
    await expect.poll(() => menu(page).count()).toBe(0);
  } else {
    const box = (await grip.boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2, box.y + 40, { steps: 4 });
    await page.keyboard.press('Escape');
    await page.mouse.up();
  }
  // the floating buttons follow the page's selection a moment later
  await page.waitForTimeout(300);
  await expect(nodeSelections()).resolves.toBe(0);
  await expect(page.locator('.tiru-annot-pill').count()).resolves.toBe(0);
});

// Opens the menu from the grip beside the list item holding `text`.
async function openBeside(page: Page, text: string): Promise<void> {
  const grip = page.locator('.milkdown-block-handle .operation-item').last();
  const item = (await blockEditor(page).locator('li', { hasText: text }).last().locator('p').first().boundingBox())!;
  await page.mouse.move(item.x + 20, item.y + item.height / 2);
  await expect.poll(async () => {
    const handle = await grip.boundingBox();
    return handle !== null && Math.abs(handle.y + handle.height / 2 - (item.y + item.height / 2)) < item.height / 2;
  }).toBe(true);
  await grip.click();
  await expect.poll(() => menu(page).isVisible()).toBe(true);
}

test('opened beside a list item, the menu lowers and raises that item, each only where it can', async () => {
  const { page, path } = await editingMarkdown(harness, '# Title\n\n- a\n- b\n- c\n');
  await openBeside(page, 'b');
  await expect(menu(page).locator('[data-action="list-lift"]').getAttribute('title')).resolves.toBe('root-level');
  await expect(menu(page).locator('[data-action="list-sink"]').isDisabled()).resolves.toBe(false);
  // the overlay covers the item, not the whole list
  const [overlay, item] = await Promise.all([page.locator('.editor-block-menu-target-overlay').boundingBox(), blockEditor(page).locator('li', { hasText: 'b' }).last().boundingBox()]);
  expect(overlay!.height).toBe(item!.height + 4);
  await menu(page).locator('[data-action="list-sink"]').click();
  await expect.poll(() => menu(page).count()).toBe(0);
  await expectSaved(page, path, '# Title\n\n- a\n  - b\n- c\n');
  await openBeside(page, 'b');
  await expect(menu(page).locator('[data-action="list-sink"]').getAttribute('title')).resolves.toBe('no-previous-sibling');
  await menu(page).locator('[data-action="list-lift"]').click();
  await expectSaved(page, path, '# Title\n\n- a\n- b\n- c\n');
});

test.each([
  { name: 'move up swaps it with the item before', text: 'b', action: '[data-action="move-up"]', saved: '- b\n- a\n- c\n' },
  { name: 'move down swaps it with the item after', text: 'b', action: '[data-action="move-down"]', saved: '- a\n- c\n- b\n' },
  { name: 'delete removes the item alone', text: 'c', action: '[data-action="delete"]', saved: '- a\n- b\n' },
  { name: 'duplicate puts a copy after it', text: 'a', action: '[data-action="duplicate"]', saved: '- a\n- a\n- b\n- c\n' },
  { name: 'turning it into a heading splits the list around it', text: 'b', action: '.is-type:has-text("Heading 2")', saved: '- a\n\n## b\n\n- c\n' },
])('beside a list item, $name', async ({ text, action, saved }) => {
  const { page, path } = await editingMarkdown(harness, '# Title\n\n- a\n- b\n- c\n');
  await openBeside(page, text);
  await menu(page).locator(action).first().click();
  await expect.poll(() => menu(page).count()).toBe(0);
  await expectSaved(page, path, `# Title\n\n${saved}`);
});

test('copying an item of a numbered list gives that item with its own number', async () => {
  const { page } = await editingMarkdown(harness, '# Title\n\n1. x\n2. y\n3. z\n');
  await recordCopies(page);
  await openBeside(page, 'y');
  await expect(menu(page).locator('[data-action="move-up"]').isDisabled()).resolves.toBe(false);
  await menu(page).locator('[data-action="copy"]').click();
  await expect.poll(() => recordedCopies(page).then((copies) => copies.map(({ data }) => data['text/plain']))).toEqual(['2. y']);
});

// Written block by block, the two lists would come out alike and paste back as one list.
test('copying a folded heading writes it with its hidden section as one text', async () => {
  const { page } = await editingMarkdown(harness, '# Title\n\n## Part\n\n- a\n\n* b\n\n## Next\n');
  await recordCopies(page);
  await page.locator('.editor-heading-outline__toggle').click();
  await page.getByRole('button', { name: 'Collapse Part' }).click();
  await expect.poll(() => blockEditor(page).locator('li', { hasText: 'a' }).isVisible()).toBe(false);
  await caretAfter(page, 'Part');
  await page.keyboard.press('Control+/');
  await menu(page).locator('[data-action="copy"]').click();
  await expect.poll(() => recordedCopies(page).then((copies) => copies.map(({ data }) => data['text/plain']))).toEqual(['## Part\n\n- a\n\n* b']);
});

// A 1×1 PNG, so each image block shows a loaded image.
const PIXEL = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==';

test('two selected images are offered side by side and become one row; one image alone is not', async () => {
  const { page, path } = await editingMarkdown(harness, `# I\n\n![a](${PIXEL})\n\n![b](${PIXEL})\n\nend\n`);
  const grip = page.locator('.milkdown-block-handle .operation-item').last();
  const image = (index: number) => blockEditor(page).locator('.milkdown-image-block').nth(index);
  const clickGrip = async (index: number, modifiers: ('Control' | 'Shift')[] = []) => {
    await image(index).hover();
    await grip.waitFor({ state: 'visible' });
    await expect.poll(async () => {
      const [gripBox, blockBox] = await Promise.all([grip.boundingBox(), image(index).boundingBox()]);
      return gripBox !== null && blockBox !== null && Math.abs(gripBox.y - blockBox.y) < blockBox.height;
    }).toBe(true);
    await grip.click({ modifiers });
  };
  const sideBySide = menu(page).locator('[data-action="image-side-by-side"]');
  await clickGrip(0);
  await expect.poll(() => menu(page).isVisible()).toBe(true);
  await expect(sideBySide.count()).resolves.toBe(0);
  await page.keyboard.press('Escape');
  await expect.poll(() => menu(page).count()).toBe(0);

  await clickGrip(0, ['Control']);
  await clickGrip(1, ['Shift']);
  await expect.poll(() => blockEditor(page).locator('.block-selected-multi').count()).toBe(2);
  await clickGrip(1);
  await expect.poll(() => menu(page).isVisible()).toBe(true);
  await expect(sideBySide.textContent()).resolves.toBe('Place images side by side');
  await sideBySide.click();
  await expect.poll(() => menu(page).count()).toBe(0);
  const figure = (alt: string) => `<figure data-tiru-image="1" data-tiru-ratio="1"><img src="${PIXEL}" alt="${alt}"></figure>`;
  const row = ['<div data-tiru-layout="1" data-tiru-columns="2" data-tiru-widths="5000,5000">', '  <section data-tiru-column="0">', `    ${figure('a')}`, '  </section>', '  <section data-tiru-column="1">', `    ${figure('b')}`, '  </section>', '</div>'].join('\n');
  await expectSaved(page, path, `# I\n\n${row}\n\nend\n`);
});

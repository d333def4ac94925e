// Dragging blocks and list items by the block handle's grip on the real block editor, saved.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { blockEditor, diskText, editingMarkdown } from './block_editor_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

const grip = (page: Page) => page.locator('.milkdown-block-handle .operation-item').last();
const dropLine = (page: Page) => page.locator('.editor-block-drop-line');
const ghost = (page: Page) => page.locator('.editor-block-drag-ghost');

async function box(page: Page, selector: string, text: string | RegExp) {
  const found = await blockEditor(page).locator(selector, { hasText: text }).last().boundingBox();
  if (!found) throw new Error(`no box for ${String(text)}`);
  return found;
}

// The grip's box once the handle stands beside the element holding `text`.
async function gripBeside(page: Page, selector: string, text: string | RegExp) {
  const block = await box(page, selector, text);
  await page.mouse.move(block.x + 20, block.y + block.height / 2);
  await expect.poll(async () => {
    const handle = await grip(page).boundingBox();
    return handle !== null && handle.y + handle.height / 2 >= block.y && handle.y + handle.height / 2 <= block.y + block.height;
  }).toBe(true);
  return (await grip(page).boundingBox())!;
}

// Presses the grip beside the element holding `text` and moves 10 pixels down; gives the
// pointer's x.
async function pressGrip(page: Page, selector: string, text: string | RegExp): Promise<number> {
  const handle = await gripBeside(page, selector, text);
  await page.mouse.move(handle.x + handle.width / 2, handle.y + handle.height / 2);
  await page.mouse.down();
  await page.mouse.move(handle.x + handle.width / 2, handle.y + handle.height / 2 + 10, { steps: 3 });
  return handle.x + handle.width / 2;
}

// Moves the pressed pointer to `x` and just inside the top or bottom edge of the element
// holding `text`.
async function moveTo(page: Page, selector: string, text: string, edge: 'top' | 'bottom', x: number): Promise<void> {
  const target = await box(page, selector, text);
  await page.mouse.move(x, edge === 'top' ? target.y + 3 : target.y + target.height - 3, { steps: 6 });
}

async function saved(page: Page, path: string): Promise<string | null> {
  await blockEditor(page).focus();
  await page.keyboard.press('Control+s');
  await page.waitForTimeout(200);
  return diskText(page, path);
}

test('the third of five blocks dropped below the fifth goes last, and a drop on its own place changes nothing', async () => {
  const { page, path } = await editingMarkdown(harness, '# Title\n\none\n\ntwo\n\nthree\n\nfour\n\nfive\n');
  const x = await pressGrip(page, 'p', 'three');
  await expect.poll(() => page.locator('.is-block-pointer-dragging').count()).toBe(1);
  await expect(ghost(page).getAttribute('aria-hidden')).resolves.toBe('true');
  await moveTo(page, 'p', 'five', 'bottom', x);
  await expect.poll(() => dropLine(page).isVisible()).toBe(true);
  await page.mouse.up();
  await expect.poll(() => dropLine(page).count()).toBe(0);
  await expect(ghost(page).count()).resolves.toBe(0);
  await expect(page.locator('.is-block-pointer-dragging').count()).resolves.toBe(0);
  await expect.poll(() => saved(page, path)).toBe('# Title\n\none\n\ntwo\n\nfour\n\nfive\n\nthree\n');

  const second = await pressGrip(page, 'p', 'two');
  await moveTo(page, 'p', 'two', 'bottom', second);
  await page.mouse.up();
  await expect.poll(() => saved(page, path)).toBe('# Title\n\none\n\ntwo\n\nfour\n\nfive\n\nthree\n');
});

test('Escape and a drop far outside the editor leave the blocks where they were', async () => {
  const { page, path } = await editingMarkdown(harness, '# Title\n\none\n\ntwo\n\nthree\n');
  const x = await pressGrip(page, 'p', 'one');
  await moveTo(page, 'p', 'three', 'bottom', x);
  await expect.poll(() => dropLine(page).isVisible()).toBe(true);
  await page.keyboard.press('Escape');
  await expect.poll(() => ghost(page).count()).toBe(0);
  await page.mouse.up();

  await pressGrip(page, 'p', 'one');
  const editor = (await page.locator('[data-tiru-view="BlockEditor"]').boundingBox())!;
  await page.mouse.move(editor.x + editor.width + 60, editor.y + 40, { steps: 6 });
  await expect.poll(() => ghost(page).getAttribute('class')).toContain('is-outside');
  await expect(dropLine(page).isVisible()).resolves.toBe(false);
  await page.mouse.up();
  await expect.poll(() => saved(page, path)).toBe('# Title\n\none\n\ntwo\n\nthree\n');
});

test('the page title cannot be dragged', async () => {
  const { page, path } = await editingMarkdown(harness, '# Title\n\none\n');
  const x = await pressGrip(page, 'h1', 'Title');
  await moveTo(page, 'p', 'one', 'bottom', x);
  await expect(ghost(page).count()).resolves.toBe(0);
  await page.mouse.up();
  await expect.poll(() => saved(page, path)).toBe('# Title\n\none\n');
});

test.each([
  { name: 'moved one indent right it nests under the item before', source: 'b', target: 'a', edge: 'bottom' as const, dx: 28, label: 'Level 2 · nested', expected: '- a\n  - b\n- c\n' },
  { name: 'dropped below the last item it moves there', source: 'a', target: 'c', edge: 'bottom' as const, dx: 0, label: 'Level 1 · same level', expected: '- b\n- c\n- a\n' },
])('a list item $name', async ({ source, target, edge, dx, label, expected }) => {
  const { page, path } = await editingMarkdown(harness, '# Title\n\n- a\n- b\n- c\n\nend\n');
  const x = await pressGrip(page, 'li p', source);
  await moveTo(page, 'li p', target, edge, x + dx);
  await expect.poll(() => dropLine(page).getAttribute('data-depth-label')).toBe(label);
  await expect(dropLine(page).getAttribute('class')).resolves.toContain('is-list-depth');
  await page.mouse.up();
  await expect.poll(() => saved(page, path)).toBe(`# Title\n\n${expected}\nend\n`);
});

test('a nested item moved one indent left is lifted; onto its own child, or where it already is, it shows no drop', async () => {
  const { page, path } = await editingMarkdown(harness, '# Title\n\n- a\n  - b\n    - d\n- c\n');
  const x = await pressGrip(page, 'li p', 'b');
  for (const [target, edge] of [['d', 'bottom'], ['a', 'bottom']] as const) {
    await moveTo(page, 'li p', target, edge, x);
    await expect.poll(() => dropLine(page).isVisible()).toBe(false);
  }
  await moveTo(page, 'li p', 'c', 'top', x - 28);
  await expect.poll(() => dropLine(page).getAttribute('data-depth-label')).toBe('Level 1 · lifted');
  await page.mouse.up();
  await expect.poll(() => saved(page, path)).toBe('# Title\n\n- a\n- b\n  - d\n- c\n');
});

test('a list item dragged below a paragraph joins the list after it', async () => {
  const { page, path } = await editingMarkdown(harness, '# Title\n\n- a\n\nmiddle\n\n- b\n');
  const x = await pressGrip(page, 'li p', 'a');
  await moveTo(page, 'p', 'middle', 'bottom', x);
  await expect.poll(() => dropLine(page).isVisible()).toBe(true);
  await page.mouse.up();
  await expect.poll(() => saved(page, path)).toBe('# Title\n\nmiddle\n\n- a\n- b\n');
});

test('ten selected blocks drag as one ghost with three previews and move together', async () => {
  const words = ['one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight', 'nine', 'ten'];
  const { page, path } = await editingMarkdown(harness, `# Title\n\n${words.join('\n\n')}\n\nlast\n`);
  for (const [word, modifier] of [['one', 'Control'], ['ten', 'Shift']] as const) {
    const handle = await gripBeside(page, 'p', word);
    // The handle follows the pointer a little later: let it settle before the click.
    await page.waitForTimeout(400);
    await page.keyboard.down(modifier);
    await page.mouse.click(handle.x + handle.width / 2, handle.y + handle.height / 2);
    await page.keyboard.up(modifier);
  }
  await expect.poll(() => blockEditor(page).locator('.block-selected-multi').count()).toBe(10);
  const x = await pressGrip(page, 'p', 'four');
  await moveTo(page, 'p', 'last', 'bottom', x);
  await expect.poll(() => ghost(page).count()).toBe(1);
  await expect(ghost(page).locator('.editor-block-drag-ghost__count').textContent()).resolves.toBe('10 blocks');
  await expect(ghost(page).locator('.editor-block-drag-ghost__block').count()).resolves.toBe(3);
  await expect(ghost(page).locator('.editor-block-drag-ghost__more').textContent()).resolves.toBe('+7 blocks');
  await expect(ghost(page).getAttribute('class')).resolves.toContain('is-truncated');
  await page.mouse.up();
  await expect.poll(() => saved(page, path)).toBe(`# Title\n\nlast\n\n${words.join('\n\n')}\n`);
});

test('held near the bottom edge, the editor scrolls towards the rest of the document', async () => {
  const lines = Array.from({ length: 60 }, (_, index) => `line ${index + 1}`);
  const { page } = await editingMarkdown(harness, `# Title\n\n${lines.join('\n\n')}\n`);
  const canvas = page.locator('[data-tiru-view="BlockEditor"]');
  const x = await pressGrip(page, 'p', /^line 2$/);
  const area = (await canvas.boundingBox())!;
  await page.mouse.move(x, area.y + area.height - 10, { steps: 6 });
  await expect.poll(() => canvas.evaluate((element) => element.scrollTop)).toBeGreaterThan(100);
  await page.keyboard.press('Escape');
  await page.mouse.up();
});

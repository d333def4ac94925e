// The node toolbar on the real block editor: a code block's language, wrap and closing, a
// table's rows, columns and alignment, and deleting a node; saved.
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { quartersPng } from '../support/quarters_png.ts';
import { blockEditor, caretAfter, diskText, editingMarkdown } from './block_editor_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

const toolbar = (page: Page) => page.locator('.editor-node-toolbar');
const notice = (page: Page) => page.locator('.tiru-editor-notice');

async function openOn(page: Page, code: string): Promise<void> {
  await blockEditor(page).locator('.milkdown-code-block .cm-line', { hasText: code }).click();
  await expect.poll(() => toolbar(page).getAttribute('aria-label')).toBe('Code block actions');
}

test('an unknown language is offered first as kept; Python rewrites only its fence line, and that survives a later edit', async () => {
  const original = '# Code\n\n    indented\n\n$$\nx\n$$\n\n> ~~~mermaidx  title\n> graph\n> ~~~\n\n```js\nlet a\n```\n\n*   odd list\n\nend\n';
  const { page, path } = await editingMarkdown(harness, original);
  await openOn(page, 'graph');
  await toolbar(page).getByRole('button', { name: 'Language · mermaidx' }).click();
  const picker = page.getByRole('dialog', { name: 'Choose code language' });
  await expect.poll(() => picker.locator('[aria-selected="true"]').textContent()).toBe('mermaidxUnknown · preserved');
  await expect(picker.getByRole('option').nth(1).getAttribute('aria-selected')).resolves.toBe('true');
  await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Search code languages');
  await page.keyboard.type('python');
  await picker.getByRole('option', { name: 'Python', exact: true }).click();
  await expect.poll(() => notice(page).textContent()).toBe('Code language updated');
  await expect(toolbar(page).count()).resolves.toBe(0);
  await blockEditor(page).focus();
  await page.keyboard.press('Control+s');
  const retagged = original.replace('mermaidx', 'Python');
  await expect.poll(() => diskText(page, path)).toBe(retagged);

  await caretAfter(page, 'end');
  await page.keyboard.type('!');
  await page.keyboard.press('Control+s');
  await expect.poll(() => diskText(page, path)).toBe(retagged.replace('end\n', 'end!\n'));
});

test('wrap marks only the view, Cancel returns to the actions, and Escape or a press elsewhere closes the toolbar', async () => {
  const { page, path } = await editingMarkdown(harness, '# Code\n\n```js\nlet a\n```\n\nafter\n');
  await openOn(page, 'let a');
  const block = blockEditor(page).locator('.milkdown-code-block');
  await expect(block.getAttribute('aria-current')).resolves.toBe('true');
  await toolbar(page).getByRole('button', { name: 'Wrap' }).click();
  await expect.poll(() => block.getAttribute('data-tiru-wrap')).toBe('true');
  await expect(toolbar(page).getByRole('button', { name: 'Wrap' }).getAttribute('aria-pressed')).resolves.toBe('true');
  await expect.poll(() => notice(page).textContent()).toBe('Code wrapping on · view only');
  await toolbar(page).getByRole('button', { name: 'Language · js' }).click();
  await toolbar(page).getByRole('button', { name: 'Cancel' }).click();
  await expect.poll(() => toolbar(page).getByRole('button', { name: 'Copy code' }).isVisible()).toBe(true);
  await page.keyboard.press('Escape');
  await expect.poll(() => toolbar(page).count()).toBe(0);
  await expect(block.getAttribute('aria-current')).resolves.toBe(null);

  await openOn(page, 'let a');
  await blockEditor(page).locator('p', { hasText: 'after' }).click();
  await expect.poll(() => toolbar(page).count()).toBe(0);
  await page.keyboard.press('Control+s');
  await expect.poll(() => diskText(page, path)).toBe('# Code\n\n```js\nlet a\n```\n\nafter\n');
});

test('on a two-row table no row can be deleted and the header has no row above; alignment and rows are saved', async () => {
  const { page, path } = await editingMarkdown(harness, '# T\n\n| a | b |\n| - | - |\n| 1 | 2 |\n\nafter\n');
  const action = (id: string) => toolbar(page).locator(`[data-action="${id}"]`);
  await blockEditor(page).locator('td', { hasText: '1' }).click();
  await expect.poll(() => toolbar(page).getAttribute('aria-label')).toBe('Table actions · body row 1 · column 1 · default');
  await expect(action('delete-row').isDisabled()).resolves.toBe(true);
  await expect(action('row-before').isDisabled()).resolves.toBe(false);
  await blockEditor(page).locator('th', { hasText: 'b' }).click();
  await expect.poll(() => toolbar(page).getAttribute('aria-label')).toBe('Table actions · header row · column 2 · default');
  await expect(action('row-before').isDisabled()).resolves.toBe(true);
  await expect(action('delete-row').isDisabled()).resolves.toBe(true);
  await action('align-center').click();
  await expect.poll(() => toolbar(page).count()).toBe(0);

  await blockEditor(page).locator('td', { hasText: '2' }).click();
  await expect.poll(() => action('align-center').getAttribute('aria-pressed')).toBe('true');
  await action('row-after').click();
  await expect.poll(() => blockEditor(page).locator('tr').count()).toBe(3);
  await blockEditor(page).focus();
  await page.keyboard.press('Control+s');
  await expect.poll(() => diskText(page, path)).toMatch(/^# T\n\n\| a +\| +b +\|\n\| -+ \| :-+: \|\n\| 1 +\| +2 +\|\n\| +\| +\|\n\nafter\n$/);
});

test('Delete removes the table the toolbar was opened on', async () => {
  const { page, path } = await editingMarkdown(harness, '# T\n\n| a | b |\n| - | - |\n| 1 | 2 |\n\nafter\n');
  await blockEditor(page).locator('td', { hasText: '1' }).click();
  await toolbar(page).getByRole('button', { name: 'Delete', exact: true }).click();
  await expect.poll(() => notice(page).textContent()).toBe('Node deleted');
  await expect(blockEditor(page).locator('table').count()).resolves.toBe(0);
  await page.keyboard.press('Control+s');
  await expect.poll(() => diskText(page, path)).toBe('# T\n\nafter\n');
});

const square = `data:image/png;base64,${Buffer.from(quartersPng(80, 80)).toString('base64')}`;
// A layout holding an image and a code block in one column and an advanced table in the other.
const LAYOUT = [
  '<div data-tiru-layout="1" data-tiru-columns="2" data-tiru-widths="5000,5000">',
  '  <section data-tiru-column="0">',
  `    <figure data-tiru-image="1" data-tiru-ratio="1"><img src="${square}" alt="in layout"></figure>`,
  '    <pre><code data-language="js">let inLayout</code></pre>',
  '  </section>',
  '  <section data-tiru-column="1">',
  '    <table data-tiru-table="1">', '      <colgroup>', '        <col data-tiru-width="5000">', '        <col data-tiru-width="5000">', '      </colgroup>',
  '      <thead>', '        <tr><th><p>h</p></th><th><p>i</p></th></tr>', '      </thead>',
  '      <tbody>', '        <tr><td><p>laid</p></td><td><p>out</p></td></tr>', '      </tbody>', '    </table>',
  '  </section>',
  '</div>',
].join('\n');

type Spot = (box: { x: number; y: number; width: number; height: number }) => { x: number; y: number };
const middle: Spot = (box) => ({ x: box.x + box.width / 2, y: box.y + box.height / 2 });
const topEdge: Spot = (box) => ({ x: box.x + box.width - 6, y: box.y + 2 });
const bottomEdge: Spot = (box) => ({ x: box.x + box.width - 6, y: box.y + box.height - 2 });
const leftEdge: Spot = (box) => ({ x: box.x + 3, y: box.y + box.height / 2 });

test('a click opens the toolbar of the innermost node of its kind, whether on the content or on a padding edge', async () => {
  // The formula block touches the code block below it, so an edge click between them lies on their boundary.
  const { page } = await editingMarkdown(harness, `${LAYOUT}\n\n$$\nx^2\n$$\n\`\`\`js\nlet plain\n\`\`\`\n\nsum $y$ inline\n\n![](${square})\n\nend\n`);
  const editor = blockEditor(page);
  const formula = editor.locator('.milkdown-code-block').filter({ hasText: 'x^2' });
  const code = editor.locator('.milkdown-code-block').filter({ hasText: 'let plain' });
  const cases: Array<[string, Locator, Spot, string, string]> = [
    ['an image in a column', editor.locator('.tiru-persistent-layout-view img'), middle, 'Columns actions', 'Columns selected'],
    ['a code block in a column', editor.locator('.tiru-persistent-layout-view pre'), middle, 'Columns actions', 'Columns selected'],
    ['a table cell in a column', editor.locator('.tiru-persistent-layout-view td').first(), middle, 'Columns actions', 'Columns selected'],
    ['the layout\'s own padding', editor.locator('.tiru-persistent-layout-view'), leftEdge, 'Columns actions', 'Columns selected'],
    ['a formula block', formula.locator('.cm-line'), middle, 'Equation actions', 'Equation selected'],
    ['the formula block\'s lower edge', formula, bottomEdge, 'Equation actions', 'Equation selected'],
    ['the code block\'s upper edge', code, topEdge, 'Code block actions', 'Code block selected'],
    ['a code line', code.locator('.cm-line'), middle, 'Code block actions', 'Code block selected'],
    ['an inline formula', editor.locator('span[data-type="math_inline"]'), middle, 'Equation actions', 'Equation selected'],
    ['beside an image, in its block', editor.locator(':scope > .milkdown-image-block'), leftEdge, 'Image actions', 'Image selected'],
  ];
  for (const [where, locator, spot, toolbarLabel, selectedLabel] of cases) {
    const { x, y } = spot((await locator.boundingBox())!);
    await page.mouse.click(x, y);
    await expect.poll(() => toolbar(page).getAttribute('aria-label'), { message: where }).toBe(toolbarLabel);
    await expect(editor.locator('[aria-current="true"]').evaluateAll((nodes) => nodes.map((node) => node.getAttribute('aria-label'))), where).resolves.toEqual([selectedLabel]);
    await page.keyboard.press('Escape');
    await expect.poll(() => toolbar(page).count(), { message: where }).toBe(0);
  }
  await expect(editor.locator('.tiru-persistent-layout-view').getAttribute('aria-label')).resolves.toBe('2 column layout');
});

const ADVANCED = [
  '<table data-tiru-table="1">', '  <colgroup>', '    <col data-tiru-width="5000">', '    <col data-tiru-width="5000">', '  </colgroup>',
  '  <thead>', '    <tr><th><p>h</p></th><th><p>i</p></th></tr>', '  </thead>',
  '  <tbody>', '    <tr><td><p>1</p></td><td><p>2</p></td></tr>', '  </tbody>', '</table>',
].join('\n');

// Which side of its node the toolbar stands on, or "over" when it hides part of the node.
async function toolbarSide(page: Page): Promise<string> {
  return page.evaluate(() => {
    const bar = document.querySelector('.editor-node-toolbar')!.getBoundingClientRect();
    const node = document.querySelector('.tiru-node-selected')!.getBoundingClientRect();
    return bar.bottom <= node.top ? 'above' : bar.top >= node.bottom ? 'below' : 'over';
  });
}

const ROOM_ABOVE = '# T\n\none\n\ntwo\n\nthree\n\nfour\n\n';

test.each([
  ['a layout at the top', `${LAYOUT}\n\nend\n`, '.tiru-persistent-layout-view td', 'below'],
  ['a layout with room above', `${ROOM_ABOVE}${LAYOUT}\n\nend\n`, '.tiru-persistent-layout-view td', 'above'],
  ['an image at the top', `![](${square})\n\nend\n`, '.milkdown-image-block img', 'below'],
  ['an advanced table at the top', `${ADVANCED}\n\nend\n`, 'td', 'above'],
  ['a GFM table at the top', '| a | b |\n| - | - |\n| 1 | 2 |\n\nend\n', 'td', 'above'],
])('the toolbar of %s stands clear of it, below it when the editor has no room above', async (_what, markdown, click, side) => {
  const { page } = await editingMarkdown(harness, markdown);
  await blockEditor(page).locator(click).first().click();
  await expect.poll(() => toolbar(page).count()).toBe(1);
  await expect.poll(() => toolbarSide(page)).toBe(side);
});

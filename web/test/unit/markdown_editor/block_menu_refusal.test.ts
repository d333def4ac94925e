// @vitest-environment jsdom
// The block menu's actions re-read their blocks when they run: one that stands otherwise now is left alone.
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { BlockEditorKit } from '../../../src/markdown/editor/editor_kit.ts';
import { closeBlockMenu, openBlockMenu } from '../../../src/views/markdown/block_menu.ts';
import { load, openEditor, written } from './editor_dom.ts';

let kit: BlockEditorKit;
beforeAll(async () => {
  kit = await openEditor('');
});
afterAll(() => kit.destroy());

const menuContext = () => ({
  view: kit.view, language: 'en' as const, newDocument: false, notice: () => {}, statusElement: () => null,
  write: () => '', documentPath: null, openRichLink: () => false, clearBlockSelection: () => {},
});

test.each([
  { name: 'a block of another type at the same place', change: '# T\n\n## one\n\ntwo\n' },
  { name: 'one block more before it', change: '# T\n\nnew\n\none\n\ntwo\n' },
])('an action is refused after the document changed under the menu: $name', ({ change }) => {
  load(kit, '# T\n\none\n\ntwo\n');
  expect(openBlockMenu(menuContext(), [1], { right: 10, top: 10 })).toBe(true);
  load(kit, change);
  document.querySelector<HTMLButtonElement>('.tiru-block-menu [data-action="duplicate"]')!.click();
  expect(written(kit)).toBe(change);
  closeBlockMenu();
});

// @vitest-environment jsdom
// Cmd/Ctrl+A selects the caret's paragraph first and leaves the second press to select-all.
import { AllSelection, TextSelection } from '@milkdown/kit/prose/state';
import { afterAll, beforeAll, expect, it } from 'vitest';
import type { BlockEditorKit } from '../../../src/markdown/editor/editor_kit.ts';
import { selectTextblockPlugin, selectTextblockShortcut } from '../../../src/views/markdown/select_textblock.ts';
import { load, openEditor, textPosition } from './editor_dom.ts';

let kit: BlockEditorKit;
beforeAll(async () => {
  kit = await openEditor('', { plugins: [selectTextblockPlugin()] });
});
afterAll(() => kit.destroy());

const press = (key = 'a', keys: Partial<KeyboardEventInit> = { ctrlKey: true }) => kit.view.dom.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...keys }));
const facts = { key: 'a', primary: true, shiftKey: false, altKey: false, composing: false };
const selectedText = () => kit.view.state.doc.textBetween(kit.view.state.selection.from, kit.view.state.selection.to, '|');

it('the first press selects the paragraph, the second the whole document', () => {
  load(kit, 'one two\n\nthree\n', 'one');
  press();
  expect(selectedText()).toBe('one two');
  press();
  expect(kit.view.state.selection).toBeInstanceOf(AllSelection);
});

it.each([
  { name: 'with Shift', keys: { ctrlKey: true, shiftKey: true } },
  { name: 'with Alt', keys: { ctrlKey: true, altKey: true } },
  { name: 'without Ctrl or Cmd', keys: {} },
])('leaves A $name to the editor', ({ keys }) => {
  load(kit, 'one two\n', 'one');
  expect(selectTextblockShortcut(kit.view.state, { ...facts, primary: Boolean(keys.ctrlKey), shiftKey: Boolean(keys.shiftKey), altKey: Boolean(keys.altKey) })).toBeNull();
});

it.each([
  { name: 'an empty paragraph', markdown: '', across: false, composing: false },
  { name: 'a selection over two blocks', markdown: 'one\n\ntwo\n', across: true, composing: false },
  { name: 'composing', markdown: 'one\n', across: false, composing: true },
])('leaves select-all to the editor for $name', ({ markdown, across, composing }) => {
  load(kit, markdown);
  if (across) {
    const { doc } = kit.view.state;
    kit.view.dispatch(kit.view.state.tr.setSelection(TextSelection.create(doc, textPosition(doc, 'one'), textPosition(doc, 'two') + 1)));
  }
  expect(selectTextblockShortcut(kit.view.state, { ...facts, composing })).toBeNull();
});

// @vitest-environment jsdom
// A space typed after "[ ]", "[x]" or "#"… at the start of a list item, through the shell's keys.
import { afterAll, beforeAll, expect, it } from 'vitest';
import type { BlockEditorKit } from '../../../src/markdown/editor/editor_kit.ts';
import { editorKeys } from '../../../src/views/markdown/editor_keys.ts';
import { load, openEditor, written } from './editor_dom.ts';

let kit: BlockEditorKit;
beforeAll(async () => {
  kit = await openEditor('', { plugins: [editorKeys({ flush: () => false })] });
});
afterAll(() => kit.destroy());

// Types a space after `caretAfter` the way the browser's text input reaches the editor.
function typeSpace(markdown: string, caretAfter: string): boolean {
  load(kit, markdown, caretAfter);
  const { view } = kit;
  const { from, to } = view.state.selection;
  return view.someProp('handleTextInput', (handle) => handle(view, from, to, ' ', () => view.state.tr)) ?? false;
}

it.each([
  ['[x] ticks a new task item', '- [x]first\n- second\n', '[x]', '- [x] first\n- second\n'],
  ['[X] ticks it too', '- [X]first\n', '[X]', '- [x] first\n'],
  ['[ ] makes an open task item', '- a\n- [ ]b\n', '[ ]', '- a\n- [ ] b\n'],
  ['# makes a level-1 heading, splitting the list', '- a\n- #b\n- c\n', '#', '- a\n\n# b\n\n- c\n'],
  ['### at the first item makes a level-3 heading before the rest', '- ###b\n- c\n', '###', '### b\n\n- c\n'],
])('%s', (_name, markdown, caretAfter, expected) => {
  expect(typeSpace(markdown, caretAfter)).toBe(true);
  expect(written(kit)).toBe(expected);
  const { $head } = kit.view.state.selection;
  expect($head.parentOffset).toBe(0);
});

it.each([
  ['text before the marker', '- a [x]\n', '[x]'],
  ['an item that is already a task', '- [ ] [x]\n', '[x]'],
  ['seven #', '- #######\n', '#######'],
  ['a paragraph outside lists', '[x]\n', '[x]'],
  ['an item holding more than its paragraph (heading rule)', '- ##x\n\n  more\n', '##'],
])('leaves the space alone after %s', (_name, markdown, caretAfter) => {
  const before = written((load(kit, markdown), kit));
  expect(typeSpace(markdown, caretAfter)).toBe(false);
  expect(written(kit)).toBe(before);
});

// @vitest-environment jsdom
// What a paste into the page title leaves there.
import { TextSelection } from '@milkdown/kit/prose/state';
import { afterAll, beforeAll, expect, it } from 'vitest';
import type { BlockEditorKit } from '../../../src/markdown/editor/editor_kit.ts';
import { splitPastedTitle } from '../../../src/markdown/editor/title_paste.ts';
import { load, openEditor, written } from './editor_dom.ts';

let kit: BlockEditorKit;
beforeAll(async () => {
  kit = await openEditor('');
});
afterAll(() => kit.destroy());

const blocks = () => {
  const shown: string[] = [];
  kit.view.state.doc.forEach((block) => shown.push(`${block.type.name}:${block.textContent}`));
  return shown;
};

// The title as a paste leaves it (`pasted` inserted at `at` in the title, the caret after
// it), then the rule applied.
function pasteInto(titleMarkdown: string, at: number, pasted: (tr: ReturnType<typeof kit.view.state.tr.insertText>, at: number) => void): boolean {
  load(kit, titleMarkdown);
  const { view } = kit;
  const tr = view.state.tr;
  pasted(tr, 1 + at);
  view.dispatch(tr);
  const split = splitPastedTitle(view.state, 1 + at);
  if (split) view.dispatch(split);
  return split !== null;
}

const withBreak = (first: string, second: string) => (tr: ReturnType<typeof kit.view.state.tr.insertText>, at: number) => {
  const { schema } = kit.view.state;
  tr.insert(at, [...(first ? [schema.text(first)] : []), schema.nodes.hardbreak!.create(), schema.text(second)]);
  tr.setSelection(TextSelection.create(tr.doc, at + first.length + 1 + second.length));
};

const withLineFeed = (text: string) => (tr: ReturnType<typeof kit.view.state.tr.insertText>, at: number) => void tr.insertText(text, at);

it.each([
  ['a line, a hard break and a line into the empty title', '# \n\nbody\n', 0, withBreak('First', 'Second'), ['heading:First', 'paragraph:Second', 'paragraph:body']],
  ['a plain text of two lines', '# \n\nbody\n', 0, withLineFeed('First\nSecond'), ['heading:First', 'paragraph:Second', 'paragraph:body']],
  ['after the title\'s own text; the text behind the caret follows the second line', '# Old tail\n', 4, withBreak('New', 'Next '), ['heading:Old New', 'paragraph:Next tail']],
])('%s', (_name, markdown, at, pasted, expected) => {
  expect(pasteInto(markdown, at, pasted)).toBe(true);
  expect(blocks()).toEqual(expected);
  const { $head } = kit.view.state.selection;
  expect($head.parent.type.name).toBe('paragraph');
  expect($head.index(0)).toBe(1);
});

it.each([
  ['a single line', withLineFeed('Only')],
  ['a break with nothing pasted before it', withBreak('', 'Second')],
  ['a break with only spaces before it', withBreak('  ', 'Second')],
])('leaves %s in the title', (_name, pasted) => {
  expect(pasteInto('# \n\nbody\n', 0, pasted)).toBe(false);
});

it('writes the split title as a heading line and a paragraph', () => {
  pasteInto('# \n', 0, withLineFeed('First\nSecond'));
  expect(written(kit)).toBe('# First\n\nSecond\n');
});

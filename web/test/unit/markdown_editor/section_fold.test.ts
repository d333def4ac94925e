// @vitest-environment jsdom
import { closeHistory, undo } from '@milkdown/kit/prose/history';
import { afterAll, beforeAll, expect, it } from 'vitest';
import type { BlockEditorKit } from '../../../src/markdown/editor/editor_kit.ts';
import { foldedHeadings, foldTransaction } from '../../../src/markdown/editor/section_fold.ts';
import { load, openEditor } from './editor_dom.ts';

let kit: BlockEditorKit;
beforeAll(async () => {
  kit = await openEditor('');
});
afterAll(() => kit.destroy());

const hiddenTexts = () => Array.from(kit.view.dom.querySelectorAll('.tiru-section-fold-hidden')).map((element) => element.textContent);
const headingPos = (text: string) => {
  let found = -1;
  kit.view.state.doc.forEach((node, offset) => {
    if (node.type.name === 'heading' && node.textContent === text) found = offset;
  });
  return found;
};

it('folding a level-2 heading hides up to the next heading of level 2 or higher; undo does not unfold', () => {
  load(kit, '# Title\n\n## A\n\none\n\n### A.1\n\ntwo\n\n## B\n\nthree\n\n# End\n');
  const { view } = kit;
  view.dispatch(closeHistory(view.state.tr.insertText('!', headingPos('B') + 2)));
  view.dispatch(foldTransaction(view.state, { type: 'toggle', pos: headingPos('A') }));
  expect(hiddenTexts()).toEqual(['one', 'A.1', 'two']);
  undo(view.state, view.dispatch);
  expect(view.state.doc.textContent).not.toContain('B!');
  expect(hiddenTexts()).toEqual(['one', 'A.1', 'two']);
  expect(kit.serializeDocument()).toContain('one');
});

it('a folded heading stays folded as text is typed before it, and is dropped when deleted', () => {
  load(kit, 'intro\n\n## A\n\none\n\n## B\n');
  const { view } = kit;
  view.dispatch(foldTransaction(view.state, { type: 'toggle', pos: headingPos('A') }));
  view.dispatch(view.state.tr.insertText('more ', 1));
  expect(foldedHeadings(view.state)).toEqual([headingPos('A')]);
  expect(hiddenTexts()).toEqual(['one']);
  const pos = headingPos('A');
  view.dispatch(view.state.tr.delete(pos, pos + view.state.doc.nodeAt(pos)!.nodeSize));
  expect(foldedHeadings(view.state)).toEqual([]);
});

it('Ctrl+F unfolds every section before the find opens', () => {
  load(kit, '## A\n\none\n\n## B\n\ntwo\n');
  const { view } = kit;
  view.dispatch(foldTransaction(view.state, { type: 'toggle', pos: headingPos('A') }));
  view.dispatch(foldTransaction(view.state, { type: 'toggle', pos: headingPos('B') }));
  expect(hiddenTexts()).toEqual(['one', 'two']);
  view.someProp('handleKeyDown', (handle) => handle(view, new KeyboardEvent('keydown', { key: 'f', ctrlKey: true })));
  expect(hiddenTexts()).toEqual([]);
});

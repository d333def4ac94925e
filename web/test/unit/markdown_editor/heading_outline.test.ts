// @vitest-environment jsdom
// The outline's entries, the notices of brush events, and cutting the whole page.
import { AllSelection, TextSelection } from '@milkdown/kit/prose/state';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BlockEditorKit } from '../../../src/markdown/editor/editor_kit.ts';
import { outlineEntries, sameOutline } from '../../../src/markdown/editor/heading_outline.ts';
import { brushNoticeFor } from '../../../src/views/markdown/brush_notices.ts';
import { editorKeys } from '../../../src/views/markdown/editor_keys.ts';
import { load, openEditor } from './editor_dom.ts';

let kit: BlockEditorKit;
beforeAll(async () => {
  kit = await openEditor('', { plugins: [editorKeys({ flush: () => false })] });
});
afterAll(() => kit.destroy());

const entriesOf = (markdown: string) => outlineEntries(kit.parse(markdown)).map(({ level, text }) => [level, text]);

describe('outline entries', () => {
  it.each([
    ['the page title is left out, a later level-1 heading is listed', '# Title\n\n## A\n\ntext\n\n# Second\n', [[2, 'A'], [1, 'Second']]],
    ['without a title every heading is listed', '## A\n\n### B\n', [[2, 'A'], [3, 'B']]],
    ['the title is the first level-1 heading wherever it stands', '## Before\n\n# Title\n\n## After\n', [[2, 'Before'], [2, 'After']]],
    ['texts are trimmed, an empty heading is listed empty', '# T\n\n##   spaced  \n\n##\n', [[2, 'spaced'], [2, '']]],
    ['headings inside quotes and lists are not sections', '# T\n\n> ## quoted\n\n- ## listed\n', []],
  ])('%s', (_name, markdown, expected) => {
    expect(entriesOf(markdown)).toEqual(expected);
  });

  it('ids are the headings’ positions, and an entry compares by id, level and text', () => {
    const before = outlineEntries(kit.parse('# T\n\n## A\n\ntext\n'));
    expect(before[0]!.id).toBe(`heading:${before[0]!.pos}`);
    expect(sameOutline(before, outlineEntries(kit.parse('# T\n\n## A\n\nother text\n')))).toBe(true);
    expect(sameOutline(before, outlineEntries(kit.parse('# T\n\n### A\n\ntext\n')))).toBe(false);
    expect(sameOutline(before, outlineEntries(kit.parse('# Tx\n\n## A\n\ntext\n')))).toBe(false);
    expect(sameOutline(before, outlineEntries(kit.parse('# T\n\n## B\n\ntext\n')))).toBe(false);
  });
});

describe('brush notices', () => {
  it.each([
    [{ id: 'highlight', on: true }, 'Highlighted', 1200, undefined],
    [{ id: 'highlight', on: false }, 'Highlight removed', 1200, undefined],
    [{ id: 'brush-armed' }, 'Format copied · drag across the text to paint · Esc to cancel', 3200, undefined],
    [{ id: 'brush-applied' }, 'Format applied · Undo restores', 1600, undefined],
    [{ id: 'brush-cancelled' }, 'Format brush cancelled', 1200, undefined],
    [{ id: 'brush-empty' }, 'Select some text first', 2200, 'error'],
  ])('%o', (detail, en, ms, kind) => {
    const notice = brushNoticeFor(detail);
    expect([notice?.en, notice?.ms, notice?.kind]).toEqual([en, ms, kind]);
  });

  it.each([[null], [{}], [{ id: 'unknown' }], [{ id: 7 }], [{ id: 'toString' }]])('nothing for %o', (detail) => {
    expect(brushNoticeFor(detail)).toBeNull();
  });
});

describe('cutting', () => {
  const cut = (selection: (doc: typeof kit.view.state.doc) => AllSelection | TextSelection) => {
    const { view } = kit;
    view.dispatch(view.state.tr.setSelection(selection(view.state.doc)));
    view.dispatch(view.state.tr.deleteSelection().setMeta('uiEvent', 'cut'));
    return view.state.doc;
  };

  it('the whole page leaves an empty title and an empty paragraph, the caret in the title', () => {
    load(kit, '# Title\n\n- a\n- b\n\n> quote\n');
    const doc = cut((doc) => new AllSelection(doc));
    expect(doc.childCount).toBe(2);
    expect([doc.child(0).type.name, doc.child(0).attrs.level, doc.child(0).content.size]).toEqual(['heading', 1, 0]);
    expect([doc.child(1).type.name, doc.child(1).content.size]).toEqual(['paragraph', 0]);
    expect(kit.view.state.selection.from).toBe(1);
  });

  it('a page whose text is selected from the first to the last character is the whole page', () => {
    load(kit, '# Title\n\nbody\n');
    const doc = cut((doc) => TextSelection.create(doc, 1, doc.content.size - 1));
    expect(doc.childCount).toBe(2);
    expect([doc.child(0).attrs.level, doc.child(0).content.size, doc.child(1).type.name, doc.child(1).content.size]).toEqual([1, 0, 'paragraph', 0]);
  });

  it.each([
    ['part of the page is cut as usual', '# Title\n\none\n\ntwo\n', (doc: typeof kit.view.state.doc) => TextSelection.create(doc, doc.child(0).nodeSize + 1, doc.content.size - 1), '# Title\n'],
    ['a page without a title is cut as usual', 'one\n\ntwo\n', (doc: typeof kit.view.state.doc) => new AllSelection(doc), ''],
  ])('%s', (_name, markdown, selection, expected) => {
    load(kit, markdown);
    cut(selection);
    expect(kit.serializeDocument().trim()).toBe(expected.trim());
  });
});

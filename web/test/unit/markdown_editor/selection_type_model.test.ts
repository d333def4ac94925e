// @vitest-environment jsdom
// The selection toolbar's type model and its conversion, on the real editor.
import { TextSelection } from '@milkdown/kit/prose/state';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { ConvertibleType } from '../../../src/markdown/editor/block_conversion.ts';
import type { BlockEditorKit } from '../../../src/markdown/editor/editor_kit.ts';
import { convertSelection, selectedBlocks, typeModel } from '../../../src/markdown/editor/selection_type_model.ts';
import { load, openEditor, reopened, textPosition, written } from './editor_dom.ts';

let kit: BlockEditorKit;
beforeAll(async () => {
  kit = await openEditor('');
});
afterAll(() => kit.destroy());

const select = (from: string, to: string) => {
  const { doc } = kit.view.state;
  kit.view.dispatch(kit.view.state.tr.setSelection(TextSelection.create(doc, textPosition(doc, from), textPosition(doc, to) + to.length)));
};

describe('the type model', () => {
  it.each([
    { name: 'a paragraph and a heading are mixed', markdown: 'para\n\n## head\n', from: 'para', to: 'head', newDocument: false, expected: { kind: 'mixed', label: 'Mixed types', reason: 'Select blocks of one type to convert them safely', canConvert: false } },
    { name: 'the page title is unavailable', markdown: '# Title\n\nbody\n', from: 'Title', to: 'Title', newDocument: false, expected: { kind: 'unavailable', label: 'Unavailable', reason: 'This selection contains a protected or unsupported block', canConvert: false } },
    { name: "a new document's first block is protected", markdown: 'first\n\nsecond\n', from: 'first', to: 'first', newDocument: true, expected: { kind: 'unavailable', canConvert: false } },
    { name: 'a table is unsupported', markdown: 'p\n\n| a |\n| - |\n| b |\n', from: 'p', to: 'b', newDocument: false, expected: { kind: 'unavailable' } },
    { name: 'one paragraph', markdown: 'one\n\ntwo\n', from: 'one', to: 'one', newDocument: false, expected: { kind: 'single', currentType: 'text', label: 'Text', reason: null, canConvert: true } },
    { name: 'two paragraphs', markdown: 'one\n\ntwo\n', from: 'one', to: 'two', newDocument: false, expected: { kind: 'uniform', currentType: 'text', canConvert: true } },
    { name: 'a centred paragraph counts as text', markdown: 'one\n\n<div data-tiru-align="center">\n\ntwo\n\n</div>\n', from: 'one', to: 'two', newDocument: false, expected: { kind: 'uniform', currentType: 'text' } },
    { name: 'a bullet list with one task is a to-do list', markdown: '- a\n- [ ] b\n', from: 'a', to: 'a', newDocument: false, expected: { currentType: 'todo', label: 'To-do list' } },
    { name: 'a callout', markdown: '> [!NOTE]\n>\n> c\n', from: 'c', to: 'c', newDocument: false, expected: { currentType: 'callout', label: 'Callout' } },
  ])('$name', ({ markdown, from, to, newDocument, expected }) => {
    load(kit, markdown);
    select(from, to);
    expect(typeModel(selectedBlocks(kit.view.state, newDocument), 'en')).toMatchObject(expected);
  });

  it('speaks Chinese by default', () => {
    load(kit, '# T\n\na\n\n## b\n');
    select('a', 'b');
    expect(typeModel(selectedBlocks(kit.view.state, false), 'zh')).toMatchObject({ label: '多种类型', reason: '请选择同一种类型的区块后再转换' });
  });
});

describe("the toolbar's conversion", () => {
  it.each([
    { name: 'two of four bullets to ordered', markdown: '- a\n- b\n- c\n- d\n', from: 'b', to: 'c', type: 'ordered', expected: '- a\n\n1. b\n2. c\n\n- d\n' },
    { name: 'all four bullets convert the whole list', markdown: '- a\n- b\n- c\n- d\n', from: 'a', to: 'd', type: 'ordered', expected: '1. a\n2. b\n3. c\n4. d\n' },
    { name: 'the third ordered item to text; the rest starts at 4', markdown: '1. a\n2. b\n3. c\n4. d\n', from: 'c', to: 'c', type: 'text', expected: '1. a\n2. b\n\nc\n\n4. d\n' },
    { name: 'a paragraph with a list is mixed and converts nothing', markdown: 'p\n\n- a\n', from: 'p', to: 'a', type: 'quote', expected: null },
    { name: 'two paragraphs to a heading each', markdown: 'a\n\nb\n', from: 'a', to: 'b', type: 'h2', expected: '## a\n\n## b\n' },
  ] as { name: string; markdown: string; from: string; to: string; type: ConvertibleType; expected: string | null }[])('$name', ({ markdown, from, to, type, expected }) => {
    load(kit, markdown);
    select(from, to);
    const tr = convertSelection(kit.view.state, false, type);
    if (expected === null) return void expect(tr).toBeNull();
    kit.view.dispatch(tr!);
    expect(written(kit)).toBe(expected);
    expect(reopened(kit)).toBe(expected);
  });
});

// @vitest-environment jsdom
// Block conversion on the real editor's schema, read from and written back to Markdown.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { convertBlocks, convertListRange, turnBlockInto, type ConvertibleType } from '../../../src/markdown/editor/block_conversion.ts';
import type { BlockEditorKit } from '../../../src/markdown/editor/editor_kit.ts';
import { load, openEditor, reopened, textPosition, written } from './editor_dom.ts';

let kit: BlockEditorKit;
beforeAll(async () => {
  kit = await openEditor('');
});
afterAll(() => kit.destroy());

describe('converting whole top-level blocks', () => {
  it.each([
    { name: 'a quote holding a list turns into one code block per paragraph', markdown: '> - alpha\n> - beta\n', indices: [0], type: 'code', expected: '```\nalpha\n```\n\n```\nbeta\n```\n' },
    { name: 'a callout into text drops its marker line', markdown: '> [!NOTE]\n>\n> one\n>\n> two\n', indices: [0], type: 'text', expected: 'one\n\ntwo\n' },
    { name: 'paragraphs into a bullet list', markdown: 'a\n\nb\n\nkeep\n', indices: [0, 1], type: 'bullet', expected: '- a\n- b\n\nkeep\n' },
    { name: 'a heading into a to-do list', markdown: 'x\n\n## Plan\n', indices: [1], type: 'todo', expected: 'x\n\n- [ ] Plan\n' },
    { name: 'a paragraph into a callout', markdown: 'said\n', indices: [0], type: 'callout', expected: '> [!NOTE]\n>\n> said\n' },
    { name: 'a code block into a heading keeps its text', markdown: '```js\nlet a = 1;\n```\n', indices: [0], type: 'h3', expected: '### let a = 1;\n' },
    { name: 'a paragraph into a quote', markdown: 'p\n', indices: [0], type: 'quote', expected: '> p\n' },
  ] as const)('$name', ({ markdown, indices, type, expected }) => {
    load(kit, markdown);
    kit.view.dispatch(convertBlocks(kit.view.state, indices, type)!);
    expect(written(kit)).toBe(expected);
    expect(reopened(kit)).toBe(expected);
  });

  it('refuses blocks that are not consecutive, and puts the caret inside the result', () => {
    load(kit, 'a\n\nb\n\nc\n');
    expect(convertBlocks(kit.view.state, [0, 2], 'h2')).toBeNull();
    kit.view.dispatch(convertBlocks(kit.view.state, [1, 2], 'h2')!);
    expect(kit.view.state.selection.$from.parent.textContent).toBe('b');
  });
});

describe("the block menu's turn-into of one block", () => {
  it.each([
    { name: 'a two-paragraph quote into text joins both texts', markdown: '> one\n>\n> two\n', type: 'text', expected: 'onetwo\n' },
    { name: 'a list into a heading joins its items', markdown: '- a\n- b\n', type: 'h2', expected: '## ab\n' },
    { name: 'a callout into a quote keeps its second paragraph', markdown: '> [!TIP]\n>\n> said\n>\n> more\n', type: 'quote', expected: '> said\n' },
    { name: 'a heading into a to-do item', markdown: '# Plan\n', type: 'todo', expected: '- [ ] Plan\n' },
    { name: 'a code block into an ordered list', markdown: '```\nx\n```\n', type: 'ordered', expected: '1. x\n' },
  ] as const)('$name', ({ markdown, type, expected }) => {
    load(kit, markdown);
    kit.view.dispatch(turnBlockInto(kit.view.state, 0, type)!);
    expect(written(kit)).toBe(expected);
    expect(reopened(kit)).toBe(expected);
  });

  it('puts the caret in a new callout\'s text, and refuses the same type or a table', () => {
    load(kit, 'said\n\n| a |\n| - |\n| 1 |\n');
    expect(turnBlockInto(kit.view.state, 0, 'text')).toBeNull();
    expect(turnBlockInto(kit.view.state, 1, 'text')).toBeNull();
    kit.view.dispatch(turnBlockInto(kit.view.state, 0, 'callout')!);
    expect(kit.view.state.selection.$from.parent.textContent).toBe('said');
  });
});

describe('converting a range inside a list', () => {
  const convert = (markdown: string, from: string, to: string, type: ConvertibleType, whole = false) => {
    load(kit, markdown);
    const { doc } = kit.view.state;
    const tr = convertListRange(kit.view.state, 0, textPosition(doc, from), textPosition(doc, to), type, whole);
    if (!tr) return null;
    kit.view.dispatch(tr);
    return written(kit);
  };

  it.each([
    { name: 'the middle item into a heading splits the list', markdown: '- a\n- b\n- c\n', from: 'b', to: 'b', type: 'h2', expected: '- a\n\n## b\n\n- c\n' },
    { name: 'two of four bullets into an ordered list', markdown: '- a\n- b\n- c\n- d\n', from: 'b', to: 'c', type: 'ordered', expected: '- a\n\n1. b\n2. c\n\n- d\n' },
    { name: 'item 2 of 4 of an ordered list; the rest continues at 3', markdown: '1. a\n2. b\n3. c\n4. d\n', from: 'b', to: 'b', type: 'h1', expected: '1. a\n\n# b\n\n3. c\n4. d\n' },
    { name: 'item 3 of an ordered list into text; the rest continues at 4', markdown: '1. a\n2. b\n3. c\n4. d\n', from: 'c', to: 'c', type: 'text', expected: '1. a\n2. b\n\nc\n\n4. d\n' },
    { name: 'a nested item lifted out; its bullet siblings join the rest', markdown: '- a\n  - b\n  - c\n- d\n', from: 'b', to: 'b', type: 'text', expected: '- a\n\nb\n\n- c\n- d\n' },
    { name: 'a later line of an item converts alone; the lines after it stay an item', markdown: '1. a\n\n   a2\n\n   a3\n2. b\n', from: 'a2', to: 'a2', type: 'h2', expected: '1. a\n\n## a2\n\n1. a3\n2. b\n' },
    { name: 'an item with children takes them along into the conversion', markdown: '- a\n- b\n  - b1\n- c\n', from: 'b', to: 'b1', type: 'code', expected: '- a\n\n```\nb\n```\n\n```\nb1\n```\n\n- c\n' },
  ] as const)('$name', ({ markdown, from, to, type, expected }) => {
    expect(convert(markdown, from, to, type)).toBe(expected);
    expect(reopened(kit)).toBe(expected);
  });

  it.each([
    { name: 'the whole list unless whole lists are allowed', markdown: '- a\n- b\n', from: 'a', to: 'b', type: 'ordered', whole: false },
    { name: 'a bullet list into bullets', markdown: '- a\n- b\n- c\n', from: 'b', to: 'b', type: 'bullet', whole: true },
    { name: 'a line followed in its item by what cannot start an item', markdown: '- a\n\n  a2\n\n  ```\n  x\n  ```\n- b\n', from: 'a2', to: 'a2', type: 'h2', whole: true },
    { name: 'an ordered list into an ordered list', markdown: '1. a\n2. b\n3. c\n', from: 'b', to: 'b', type: 'ordered', whole: true },
  ] as const)('refuses $name', ({ markdown, from, to, type, whole }) => {
    expect(convert(markdown, from, to, type, whole)).toBeNull();
  });

  it('converts the whole list when that is allowed', () => {
    expect(convert('- a\n- b\n', 'a', 'b', 'ordered', true)).toBe('1. a\n2. b\n');
  });
});

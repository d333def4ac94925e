// @vitest-environment jsdom
// The editor's Markdown reader and writer, through the real editor.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BlockEditorKit } from '../../../src/markdown/editor/editor_kit.ts';
import { editorText } from '../../../src/markdown/editor/initial_text.ts';
import { load, openEditor, roundTrip } from './editor_dom.ts';

let kit: BlockEditorKit;
beforeAll(async () => {
  kit = await openEditor('');
});
afterAll(() => kit.destroy());

describe('writing', () => {
  // The editor keeps an empty paragraph after a last block that is not one: a blank line.
  it.each([
    ['a tight list stays tight', '- a\n- b\n', '- a\n- b\n\n'],
    ['a loose list keeps its blank line', '- a\n\n- b\n', '- a\n\n- b\n\n'],
    ['bullets become dashes', '* a\n* b\n\nend\n', '- a\n- b\n\nend\n'],
    ['a tight ordered list stays tight', '1. a\n2. b\n\nend\n', '1. a\n2. b\n\nend\n'],
    ['a cell line break is written as <br>', '| a |\n| - |\n| x<br>y |\n', '| a      |\n| ------ |\n| x<br>y |\n\n'],
    ['Chinese headers count double', '| 中文 | b |\n| - | - |\n| x | y |\n', '| 中文 | b |\n| ---- | - |\n| x    | y |\n\n'],
    ['an empty cell stays empty', '| a | b |\n| - | - |\n|  | y |\n', '| a | b |\n| - | - |\n|   | y |\n\n'],
    ['a break outside tables is a backslash', 'one\\\ntwo\n', 'one\\\ntwo\n'],
    ['an inline image without a title is kept', 'x ![a](b.png) y\n', 'x ![a](b.png) y\n'],
    ['an image alone without a title becomes an image block', '![1.50](b.png)\n\nend\n', '![1.50](b.png)\n\nend\n'],
    // The reader gives such items an empty first paragraph; written as "<br />" it would
    // swallow the nested block on the next reading.
    ['an item opening with a nested list', '* a\n* * b\n', '- a\n- - b\n\n'],
    ['an item opening with a fence', '- ```js\n  x\n  ```\n', '- ```js\n  x\n  ```\n\n'],
    // Read as the reading view shows them, else the first write changes what they show.
    ['one tilde is no strike-through', 'a ~b~ c\n', 'a \\~b\\~ c\n'],
    ['two tildes are', 'a ~~b~~ c\n', 'a ~~b~~ c\n'],
    ['cells beyond the header row are dropped', '| a | b |\n| - | - |\n| 1 | `x | y` |\n', '| a | b   |\n| - | --- |\n| 1 | \\`x |\n\n'],
    ['emphasis next to Chinese punctuation stays emphasis', '**重要：**文字\n', '**重要：**文字\n'],
  ])('%s', (_name, input, expected) => {
    expect(roundTrip(kit, input)).toBe(expected);
  });

  it('keeps emphasis behind front matter followed by a byte-order mark', () => {
    expect(roundTrip(kit, editorText('---\na: 1\n---\n\uFEFF# T\n\nan _either_ b\n', false))).toBe('# T\n\nan _either_ b\n');
  });

  it('reads a <br> in a cell back as a line break', () => {
    load(kit, '| a |\n| - |\n| x<br>y |\n');
    const types: string[] = [];
    kit.view.state.doc.descendants((node) => void types.push(node.type.name));
    expect(types).toContain('hardbreak');
    expect(types).not.toContain('html');
  });
});

describe('the per-block cache', () => {
  const documents = [
    '# Title\n\nFirst *paragraph*.\n\n- a\n- b\n\n```js\nlet a = 1;\n```\n\n> quote\n\n| a | b |\n| - | - |\n| 1 | 2 |\n',
    'one\n\n\n\ntwo\n',
    '- a\n- b\n\n<!-- -->\n\n- c\n',
    '# Only\n',
  ];

  it.each(documents)('equals the whole document (%#)', (markdown) => {
    const whole = roundTrip(kit, markdown);
    expect(kit.serializeDocument()).toBe(whole);
  });

  it('writes two adjacent lists of one kind whole, as the writer joins them', () => {
    load(kit, '- a\n- b\n\n<!-- -->\n\n- c\n');
    const { view } = kit;
    // Remove the comment between the lists.
    const secondStart = view.state.doc.child(0).nodeSize;
    view.dispatch(view.state.tr.delete(secondStart, secondStart + view.state.doc.child(1).nodeSize));
    const fallbacks = kit.serialiser.counts.fallbacks;
    const whole = kit.crepe.editor.action((ctx) => ctx.get(serializerCtx)(view.state.doc));
    expect(kit.serializeDocument()).toBe(whole);
    expect(kit.serialiser.counts.fallbacks).toBe(fallbacks + 1);
  });

  it('serialises only the edited block after a key press', () => {
    load(kit, '# Title\n\none\n\ntwo\n\nthree\n');
    kit.serializeDocument();
    const { misses } = kit.serialiser.counts;
    const { view } = kit;
    view.dispatch(view.state.tr.insertText('!', view.state.doc.child(0).nodeSize + 4));
    expect(kit.serializeDocument()).toBe('# Title\n\none!\n\ntwo\n\nthree\n');
    expect(kit.serialiser.counts.misses).toBe(misses + 1);
  });

  it('warms block by block and answers what is left', () => {
    load(kit, Array.from({ length: 50 }, (_, index) => `paragraph ${index}`).join('\n\n'));
    expect(kit.serialiser.warm(kit.view.state.doc, 0)).toBe(50);
    expect(kit.serialiser.warm(kit.view.state.doc, 10_000)).toBe(0);
  });
});

import { serializerCtx } from '@milkdown/kit/core';

// @vitest-environment jsdom
// Centred and right-aligned paragraphs on the real editor: read from and written as their
// wrapper, and set by the alignment commands.
import { TextSelection } from '@milkdown/kit/prose/state';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { alignmentState, applyAlignment, type AlignmentCommand } from '../../../src/markdown/editor/alignment_commands.ts';
import type { BlockEditorKit } from '../../../src/markdown/editor/editor_kit.ts';
import { load, openEditor, reopened, textPosition, written } from './editor_dom.ts';

let kit: BlockEditorKit;
beforeAll(async () => {
  kit = await openEditor('');
});
afterAll(() => kit.destroy());

const CENTER = '<div data-tiru-align="center">';
const RIGHT = '<div data-tiru-align="right">';
const blockNames = () => {
  const names: string[] = [];
  const { doc } = kit.view.state;
  // The editor keeps an empty paragraph after a last block that is not a paragraph.
  doc.forEach((node, _pos, index) => {
    if (index === doc.childCount - 1 && index > 0 && node.type.name === 'paragraph' && node.content.size === 0) return;
    names.push(node.type.name === 'tiruAlignedParagraph' ? `aligned:${node.attrs.align}` : node.type.name);
  });
  return names;
};

describe('aligned paragraphs in Markdown', () => {
  it.each([
    { name: 'a centred paragraph', markdown: `${CENTER}\n\nHi\n\n</div>\n`, blocks: ['aligned:center'] },
    { name: 'right-aligned with emphasis between paragraphs', markdown: `a\n\n${RIGHT}\n\n*x* y\n\n</div>\n\nb\n`, blocks: ['paragraph', 'aligned:right', 'paragraph'] },
    { name: 'inside a quote', markdown: `> ${CENTER}\n>\n> q\n>\n> </div>\n`, blocks: ['blockquote'] },
    { name: 'text that would read as a heading stays text', markdown: `${CENTER}\n\n\\# not a heading\n\n</div>\n`, blocks: ['aligned:center'] },
  ])('$name reads as its node and writes back', ({ markdown, blocks }) => {
    load(kit, markdown);
    expect(blockNames()).toEqual(blocks);
    expect(written(kit)).toBe(markdown);
    expect(reopened(kit)).toBe(markdown);
  });

  it.each([
    { name: 'an extra attribute', markdown: '<div class="x" data-tiru-align="center">\n\nHi\n\n</div>\n' },
    { name: 'left, which is no wrapper', markdown: '<div data-tiru-align="left">\n\nHi\n\n</div>\n' },
    { name: 'no closing tag', markdown: `${CENTER}\n\nHi\n` },
  ])('$name stays raw HTML around a plain paragraph', ({ markdown }) => {
    load(kit, markdown);
    expect(blockNames()).not.toContain('aligned:center');
    expect(written(kit)).toBe(markdown);
  });
});

const select = (from: string, to: string) => {
  const { doc } = kit.view.state;
  kit.view.dispatch(kit.view.state.tr.setSelection(TextSelection.create(doc, textPosition(doc, from), textPosition(doc, to) + to.length)));
};
const align = (command: AlignmentCommand) => {
  const tr = applyAlignment(kit.view.state, command);
  if (tr) kit.view.dispatch(tr);
  return tr !== null;
};

describe('alignment commands', () => {
  it('centres, right-aligns and returns to left, writing the wrapper only when aligned', () => {
    load(kit, 'one\n\ntwo\n');
    select('one', 'two');
    expect(alignmentState(kit.view.state)).toMatchObject({ value: 'left', enabled: true, canIndent: false, canOutdent: false });
    expect(align('center')).toBe(true);
    expect(written(kit)).toBe(`${CENTER}\n\none\n\n</div>\n\n${CENTER}\n\ntwo\n\n</div>\n`);
    select('two', 'two');
    expect(align('right')).toBe(true);
    select('one', 'two');
    expect(alignmentState(kit.view.state).value).toBe('mixed');
    expect(align('left')).toBe(true);
    expect(written(kit)).toBe('one\n\ntwo\n');
  });

  it.each([
    { name: 'a heading touched', markdown: 'one\n\n## two\n', from: 'one', to: 'two', command: 'center' as const },
    { name: 'indentation', markdown: 'one\n', from: 'one', to: 'one', command: 'increase-indent' as const },
    { name: 'the value it already has', markdown: 'one\n', from: 'one', to: 'one', command: 'left' as const },
  ])('does nothing for $name', ({ markdown, from, to, command }) => {
    load(kit, markdown);
    select(from, to);
    expect(align(command)).toBe(false);
    expect(written(kit)).toBe(markdown);
  });

  it('is disabled for an empty selection', () => {
    load(kit, 'one\n', 'on');
    expect(alignmentState(kit.view.state)).toMatchObject({ value: 'left', enabled: false });
  });

  it('an emptied aligned paragraph is written as an empty line, not a broken wrapper', () => {
    load(kit, `a\n\n${CENTER}\n\nx\n\n</div>\n`);
    select('x', 'x');
    kit.view.dispatch(kit.view.state.tr.deleteSelection());
    expect(written(kit)).not.toContain('data-tiru-align');
  });
});

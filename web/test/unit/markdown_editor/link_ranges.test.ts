// @vitest-environment jsdom
// The link under the caret or pointer, and the link toolbar's edits of it, on the real editor.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BlockEditorKit } from '../../../src/markdown/editor/editor_kit.ts';
import { plainLinkRangeAt, relinkRange, unlinkRange } from '../../../src/markdown/editor/link_display.ts';
import { load, openEditor, textPosition, written } from './editor_dom.ts';

let kit: BlockEditorKit;
beforeAll(async () => {
  kit = await openEditor('');
});
afterAll(() => kit.destroy());

const rangeText = (markdown: string, at: string) => {
  load(kit, markdown);
  const { state } = kit.view;
  const range = plainLinkRangeAt(state, textPosition(state.doc, at) + 1);
  return range && { text: state.doc.textBetween(range.from, range.to), href: range.href };
};

describe('the plain link around a position', () => {
  it.each([
    ['a link with mixed emphasis is one range', 'see [one **two** three](https://a.example/) end\n', 'two', { text: 'one two three', href: 'https://a.example/' }],
    ['two neighbouring links of other addresses stay apart', '[ab](https://a.example/)[cd](https://c.example/)\n', 'cd', { text: 'cd', href: 'https://c.example/' }],
    ['a titled link has none', 'x [t](https://a.example/ "a title") y\n', 't', null],
    ['a bookmark block has none', '[Site](https://a.example/ "tiru:bookmark")\n', 'Site', null],
    ['plain text has none', 'nothing here\n', 'here', null],
  ])('%s', (_name, markdown, at, expected) => {
    expect(rangeText(markdown, at)).toEqual(expected);
  });
});

describe('editing a link', () => {
  it('gives it a new address over the whole range', () => {
    load(kit, 'see [one **two**](https://a.example/) end\n');
    const range = plainLinkRangeAt(kit.view.state, textPosition(kit.view.state.doc, 'one') + 1)!;
    kit.view.dispatch(relinkRange(kit.view.state, range, 'https://b.example/')!);
    expect(written(kit)).toBe('see [one **two**](https://b.example/) end\n');
  });

  it('unlinks it, and refuses a range that no longer holds that link', () => {
    load(kit, 'see [one](https://a.example/) end\n');
    const range = plainLinkRangeAt(kit.view.state, textPosition(kit.view.state.doc, 'one') + 1)!;
    expect(relinkRange(kit.view.state, { ...range, href: 'https://other.example/' }, 'https://b.example/')).toBeNull();
    kit.view.dispatch(unlinkRange(kit.view.state, range)!);
    expect(written(kit)).toBe('see one end\n');
    expect(unlinkRange(kit.view.state, range)).toBeNull();
  });
});

// @vitest-environment jsdom
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { dropIndex } from '../../../src/markdown/editor/block_drop.ts';
import { moveBlocks } from '../../../src/markdown/editor/block_operations.ts';
import type { BlockEditorKit } from '../../../src/markdown/editor/editor_kit.ts';
import { load, openEditor, written } from './editor_dom.ts';

let kit: BlockEditorKit;
beforeAll(async () => {
  kit = await openEditor('');
});
afterAll(() => kit.destroy());

const FIVE = 'one\n\ntwo\n\nthree\n\nfour\n\nfive\n';

describe('dropping dragged blocks in the editor', () => {
  it.each([
    ['the third below the fifth', [2], 4, true, 'one\n\ntwo\n\nfour\n\nfive\n\nthree\n'],
    ['the first two above the last', [0, 1], 4, false, 'three\n\nfour\n\none\n\ntwo\n\nfive\n'],
  ])('%s', (_name, sources, target, after, expected) => {
    load(kit, FIVE);
    const { doc } = kit.view.state;
    kit.view.dispatch(moveBlocks(kit.view.state, sources, dropIndex(sources, target, after, doc.childCount, false))!);
    expect(written(kit)).toBe(expected);
    const text = written(kit);
    load(kit, text);
    expect(written(kit)).toBe(text);
  });

  it('changes nothing when the block is dropped back on its own place', () => {
    load(kit, FIVE);
    expect(moveBlocks(kit.view.state, [2], dropIndex([2], 2, false, kit.view.state.doc.childCount, false))).toBeNull();
  });
});

// @vitest-environment jsdom
// Whole-block operations on the real editor: selection rules, copy, delete, duplicate, move.
import { serializerCtx } from '@milkdown/kit/core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { blocksMarkdown, canMove, clickSelection, deleteBlocks, duplicateBlocks, isClick, isProtectedBlock, moveBlocks, moveOneStep, moveTargetIndex, NO_BLOCKS, withFoldedSections } from '../../../src/markdown/editor/block_operations.ts';
import type { BlockEditorKit } from '../../../src/markdown/editor/editor_kit.ts';
import { editorOutput } from '../../../src/markdown/editor/initial_text.ts';
import { foldedHeadings, foldTransaction } from '../../../src/markdown/editor/section_fold.ts';
import { load, openEditor, reopened, written } from './editor_dom.ts';

let kit: BlockEditorKit;
beforeAll(async () => {
  kit = await openEditor('');
});
afterAll(() => kit.destroy());

describe('selecting blocks by clicking their handles', () => {
  const unprotected = () => false;
  it('Shift-click after a Ctrl-click selects the range; a further Ctrl-click takes one out', () => {
    let selection = clickSelection(NO_BLOCKS, 1, { toggle: true, range: false }, unprotected);
    selection = clickSelection(selection, 3, { toggle: false, range: true }, unprotected);
    expect([...selection.indices].sort()).toEqual([1, 2, 3]);
    selection = clickSelection(selection, 2, { toggle: true, range: false }, unprotected);
    expect([...selection.indices].sort()).toEqual([1, 3]);
  });

  it('Shift-click without Ctrl replaces the earlier selection; with Ctrl it adds to it', () => {
    const start = { indices: new Set([7]), anchor: 2 };
    expect([...clickSelection(start, 4, { toggle: false, range: true }, unprotected).indices].sort()).toEqual([2, 3, 4]);
    expect([...clickSelection(start, 4, { toggle: true, range: true }, unprotected).indices].sort()).toEqual([2, 3, 4, 7]);
  });

  it('never takes a protected block, by toggle or by range', () => {
    load(kit, 'intro\n\n# Title\n\nbody\n');
    const isProtected = (index: number) => isProtectedBlock(kit.view.state.doc, index, false);
    expect(clickSelection(NO_BLOCKS, 1, { toggle: true, range: false }, isProtected)).toBe(NO_BLOCKS);
    const range = clickSelection({ indices: new Set([0]), anchor: 0 }, 2, { toggle: false, range: true }, isProtected);
    expect([...range.indices].sort()).toEqual([0, 2]);
  });

  it.each([
    { name: 'still', up: { x: 10, y: 10, time: 100 }, click: true },
    { name: 'moved 4 px', up: { x: 14, y: 10, time: 100 }, click: true },
    { name: 'moved 5 px', up: { x: 10, y: 15, time: 100 }, click: false },
    { name: 'held 700 ms', up: { x: 10, y: 10, time: 700 }, click: false },
  ])('a press and release $name is a click: $click', ({ up, click }) => {
    expect(isClick({ x: 10, y: 10, time: 0 }, up)).toBe(click);
  });
});

describe('where blocks may move', () => {
  it.each([
    { indices: [1], count: 4, newDocument: true, direction: 'up', start: null },
    { indices: [1], count: 4, newDocument: false, direction: 'up', start: 0 },
    { indices: [2, 3], count: 4, newDocument: false, direction: 'down', start: null },
    { indices: [1, 2], count: 4, newDocument: false, direction: 'down', start: 2 },
  ] as const)('$indices $direction of $count (new: $newDocument) → $start', ({ indices, count, newDocument, direction, start }) => {
    expect(moveTargetIndex(indices, count, newDocument, direction)).toBe(start);
  });

  it('canMove stops at the first movable index and the last block', () => {
    expect([canMove(1, 3, true, 'up'), canMove(1, 3, false, 'up'), canMove(2, 3, false, 'down')]).toEqual([false, true, false]);
  });
});

describe('operating on blocks', () => {
  const write = (document: Parameters<typeof blocksMarkdown>[0]) => editorOutput(kit.crepe.editor.action((ctx) => ctx.get(serializerCtx))(document));

  it('copies blocks as Markdown joined by a blank line', () => {
    load(kit, '# T\n\n- a\n- b\n\ntext *em*\n\n> q\n');
    expect(blocksMarkdown(kit.view.state.doc, [1, 2], false, write)).toBe('- a\n- b\n\ntext *em*');
  });

  it('a folded heading brings its hidden section, and the whole is written together', () => {
    load(kit, '# T\n\n## Part\n\n- one\n\ntwo\n\n## Next\n');
    const heading = kit.view.state.doc.child(0).nodeSize;
    kit.view.dispatch(foldTransaction(kit.view.state, { type: 'toggle', pos: heading }));
    const widened = withFoldedSections(kit.view.state, [1]);
    expect(widened).toEqual({ indices: [1, 2, 3], widened: true });
    expect(blocksMarkdown(kit.view.state.doc, widened.indices, widened.widened, write)).toBe('## Part\n\n- one\n\ntwo');
  });

  it('deleting every block leaves one empty paragraph', () => {
    load(kit, 'a\n\nb\n');
    kit.view.dispatch(deleteBlocks(kit.view.state, [0, 1, 2])!);
    expect(kit.view.state.doc.childCount).toBe(1);
    expect(kit.view.state.doc.child(0).type.name).toBe('paragraph');
  });

  it('deleting puts the caret where the first block stood', () => {
    load(kit, 'a\n\nb\n\nc\n\nd\n');
    kit.view.dispatch(deleteBlocks(kit.view.state, [1, 2])!);
    expect(written(kit)).toBe('a\n\nd\n');
    expect(kit.view.state.selection.$from.parent.textContent).toBe('d');
  });

  it('duplicating inserts copies after the last block, the caret in the first copy', () => {
    load(kit, 'a\n\n- b\n\nc\n');
    kit.view.dispatch(duplicateBlocks(kit.view.state, [0, 1])!);
    expect(written(kit)).toBe('a\n\n- b\n\na\n\n- b\n\nc\n');
    expect(kit.view.state.selection.$from.index(0)).toBe(2);
    expect(reopened(kit)).toBe('a\n\n- b\n\na\n\n- b\n\nc\n');
  });

  it('moving puts the blocks before the block then at the start index, a folded heading still folded', () => {
    load(kit, 'x\n\n## H\n\nhidden\n\ny\n');
    const headingPos = kit.view.state.doc.child(0).nodeSize;
    kit.view.dispatch(foldTransaction(kit.view.state, { type: 'toggle', pos: headingPos }));
    const { indices } = withFoldedSections(kit.view.state, [1]);
    expect(indices).toEqual([1, 2, 3]);
    kit.view.dispatch(moveBlocks(kit.view.state, indices, 0)!);
    expect(written(kit)).toBe('## H\n\nhidden\n\ny\n\nx\n');
    expect(foldedHeadings(kit.view.state)).toEqual([0]);
    expect(kit.view.state.selection.$from.parent.textContent).toBe('H');
  });

  // T is the page title; B holds a lower heading B1 inside its section.
  const SECTIONS = '# T\n\n## A\n\na\n\n## B\n\nb\n\n### B1\n\nb1\n\n## C\n\nc\n';
  it.each([
    { name: 'up goes before the earlier heading of its level, past that whole section', heading: 'B', direction: 'up', moved: '# T\n\n## B\n\nb\n\n### B1\n\nb1\n\n## A\n\na\n\n## C\n\nc\n' },
    { name: 'down goes past the next section of its level', heading: 'B', direction: 'down', moved: '# T\n\n## A\n\na\n\n## C\n\nc\n\n## B\n\nb\n\n### B1\n\nb1\n' },
    { name: 'up stops right below a higher heading', heading: 'B1', direction: 'up', moved: '# T\n\n## A\n\na\n\n## B\n\n### B1\n\nb1\n\nb\n\n## C\n\nc\n' },
    { name: 'up does not pass the page title', heading: 'A', direction: 'up', moved: null },
    { name: 'down does not pass a higher heading', heading: 'B1', direction: 'down', moved: null },
    { name: 'down stops at the end', heading: 'C', direction: 'down', moved: null },
  ] as const)('a folded heading moved alone: $name', ({ heading, direction, moved }) => {
    load(kit, SECTIONS);
    let pos = -1;
    kit.view.state.doc.forEach((node, offset) => node.type.name === 'heading' && node.textContent === heading && (pos = offset));
    kit.view.dispatch(foldTransaction(kit.view.state, { type: 'toggle', pos }));
    const { indices } = withFoldedSections(kit.view.state, [kit.view.state.doc.resolve(pos).index(0)]);
    const tr = moveOneStep(kit.view.state, indices, false, direction);
    if (moved === null) return expect(tr).toBeNull();
    kit.view.dispatch(tr!);
    expect(written(kit)).toBe(moved);
  });

  it('moving blocks onto the place they already hold changes nothing', () => {
    load(kit, 'a\n\nb\n\nc\n');
    expect(moveBlocks(kit.view.state, [1, 2], 1)).toBeNull();
  });
});

// @vitest-environment jsdom
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BlockEditorKit } from '../../../src/markdown/editor/editor_kit.ts';
import { applyListDrop, dropListItemsOutside, LIST_DRAG_META, listSnapshot } from '../../../src/markdown/editor/list_drop.ts';
import { LIST_INDENT_WIDTH } from '../../../src/markdown/editor/list_drop_plan.ts';
import { load, openEditor, written } from './editor_dom.ts';

let kit: BlockEditorKit;
beforeAll(async () => {
  kit = await openEditor('');
});
afterAll(() => kit.destroy());

const firstListPos = () => {
  let found = -1;
  kit.view.state.doc.forEach((node, offset) => {
    if (found < 0 && /_list$/.test(node.type.name)) found = offset;
  });
  return found;
};
const idOf = (text: string) => listSnapshot(kit.view.state.doc, firstListPos())!.entries.find((entry) => entry.node.firstChild!.textContent === text)!.id;

// Drops the item holding `source` after (or before) the item holding `target`, the pointer
// `level` indents right of the list's root.
function dropItem(source: string, target: string, dropAfter: boolean, level: number) {
  const tr = applyListDrop(kit.view.state, {
    listPos: firstListPos(), sourceIds: [idOf(source)], targetId: idOf(target), dropAfter, pointerX: 100 + level * LIST_INDENT_WIDTH, rootLeft: 100, indentWidth: LIST_INDENT_WIDTH,
  });
  if (tr) kit.view.dispatch(tr);
  return tr;
}

describe('dropping list items', () => {
  it.each([
    ['nesting under the previous item', '- a\n- b\n- c\n', 'c', 'b', true, 1, '- a\n- b\n  - c\n'],
    ['lifting a nested item', '- a\n  - b\n- c\n', 'b', 'a', true, 0, '- a\n- b\n- c\n'],
    ['reordering 1 to 5', '1. one\n2. two\n3. three\n4. four\n5. five\n', 'three', 'five', true, 0, '1. one\n2. two\n3. four\n4. five\n5. three\n'],
    ['an item with its children', '- a\n- b\n  - b1\n- c\n', 'b', 'c', true, 0, '- a\n- c\n- b\n  - b1\n'],
    ['a task keeps its state', '- [ ] a\n- [x] b\n', 'b', 'a', false, 0, '- [x] b\n- [ ] a\n'],
  ])('%s', (_name, markdown, source, target, after, level, expected) => {
    load(kit, markdown);
    const tr = dropItem(source, target, after, level);
    expect(written(kit)).toBe(expected);
    expect(kit.view.state.selection.$head.parent.textContent).toBe(source);
    expect(tr?.getMeta(LIST_DRAG_META)).toMatchObject({ roots: 1 });
  });

  it('an ordered item nested under bullets forms its own list', () => {
    load(kit, '- a\n- b\n\n1. c\n');
    expect(listSnapshot(kit.view.state.doc, firstListPos())?.entries.map((entry) => entry.listType)).toEqual(['bullet', 'bullet']);
  });

  it.each([
    ['a drop onto its own place', '- a\n- b\n', 'b', 'a', true, 0],
    ['a drop onto its own child', '- a\n  - b\n', 'a', 'b', true, 1],
  ])('changes nothing for %s', (_name, markdown, source, target, after, level) => {
    load(kit, markdown);
    expect(dropItem(source, target, after, level)).toBeNull();
    expect(written(kit)).toBe(markdown);
  });

  it('takes no snapshot of an item with text after its nested list', () => {
    load(kit, '- a\n  - b\n\n  after\n');
    expect(listSnapshot(kit.view.state.doc, firstListPos())).toBeNull();
  });

  it('reopens a moved list identically', () => {
    load(kit, '- a\n- b\n  - b1\n- c\n');
    dropItem('c', 'b1', true, 2);
    const text = written(kit);
    load(kit, text);
    expect(written(kit)).toBe(text);
  });
});

describe('dropping list items outside their list', () => {
  // Top-level block positions, and the positions of the items of the block at `listIndex`.
  const blocks = () => {
    const starts: number[] = [];
    kit.view.state.doc.forEach((_node, offset) => starts.push(offset));
    return [...starts, kit.view.state.doc.content.size];
  };
  const itemsOf = (listIndex: number, texts: string[]) => {
    const found: number[] = [];
    const start = blocks()[listIndex]!;
    kit.view.state.doc.nodeAt(start)!.forEach((item, offset) => {
      if (texts.includes(item.firstChild!.textContent)) found.push(start + 1 + offset);
    });
    return found;
  };

  it.each([
    ['the only item below a paragraph joins the next list', '- x\n\npara\n\n- a\n- b\n', 0, ['x'], 2, 'para\n\n- x\n- a\n- b\n'],
    ['an item just after a list is appended to it', '- a\n\npara\n\n- x\n- y\n', 2, ['x'], 1, '- a\n- x\n\npara\n\n- y\n'],
    ['ordered items between paragraphs start a new list at 1', 'p\n\nq\n\n3. x\n4. y\n', 2, ['x', 'y'], 1, 'p\n\n1. x\n2. y\n\nq\n'],
  ])('%s', (_name, markdown, listIndex, texts, targetBlock, expected) => {
    load(kit, markdown);
    const tr = dropListItemsOutside(kit.view.state, itemsOf(listIndex, texts), blocks()[targetBlock]!);
    kit.view.dispatch(tr!);
    expect(written(kit)).toBe(expected);
    expect(kit.view.state.selection.$head.parent.textContent).toBe(texts[0]);
  });

  it.each([
    ['items that are not consecutive', '- a\n- b\n- c\n\np\n', ['a', 'c'], 1],
    ['a target inside their own range', '- a\n- b\n- c\n\np\n', ['a', 'b'], -1],
    ['the whole list onto its own place', '- a\n\np\n', ['a'], 0],
  ])('refuses %s', (_name, markdown, texts, targetBlock) => {
    load(kit, markdown);
    const items = itemsOf(0, texts);
    const target = targetBlock < 0 ? items[0]! + 1 : blocks()[targetBlock]!;
    expect(dropListItemsOutside(kit.view.state, items, target)).toBeNull();
  });
});

// @vitest-environment jsdom
import type { Node } from '@milkdown/kit/prose/model';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BlockEditorKit } from '../../../src/markdown/editor/editor_kit.ts';
import { insertBlock } from '../../../src/markdown/editor/block_insert.ts';
import { ALL_CAPABILITIES } from '../../../src/markdown/editor/block_catalogue.ts';
import { editLayout, joinImageRow, layoutModelAt, linearizeLayout, placeImagesInRow, type NodeTarget } from '../../../src/markdown/editor/layout_commands.ts';
import { PERSISTENT_LAYOUT } from '../../../src/markdown/editor/persistent_layout_node.ts';
import { setLayoutColumnCount } from '../../../src/markdown/layout_edit.ts';
import { load, openEditor, reopened, written } from './editor_dom.ts';

let kit: BlockEditorKit;
beforeAll(async () => {
  kit = await openEditor('');
});
afterAll(() => kit.destroy());

const island = (widths: string, ...columns: string[][]) =>
  [`<div data-tiru-layout="1" data-tiru-columns="${columns.length}" data-tiru-widths="${widths}">`,
    ...columns.flatMap((blocks, index) => [`  <section data-tiru-column="${index}">`, ...blocks.map((block) => `    ${block}`), '  </section>']),
    '</div>'].join('\n');

function firstOf(name: string): NodeTarget {
  let target = { pos: -1, nodeSize: 0 };
  kit.view.state.doc.descendants((node: Node, pos) => {
    if (node.type.name === name && target.pos < 0) target = { pos, nodeSize: node.nodeSize };
    return target.pos < 0;
  });
  return target;
}

const topLevel = () => { const names: string[] = []; kit.view.state.doc.forEach((node) => names.push(node.type.name)); return names; };
const imageAt = (index: number) => { let pos = 0; for (let at = 0; at < index; at += 1) pos += kit.view.state.doc.child(at).nodeSize; return pos; };
const image = (name: string) => `![${name}](${name}.png)`;

describe('the layout node', () => {
  it.each([
    ['top level', `# T\n\n${island('6000,4000', ['<p>A</p>', '<p>B</p>'], ['<h2>C</h2>'])}\n\nend\n`],
    ['three columns with a divider and bold text', `${island('3334,3333,3333', ['<p>a</p>'], ['<hr>'], ['<p><strong>b</strong></p>'])}\n`],
  ])('reads %s as one node and writes it back unchanged', (_name, markdown) => {
    load(kit, markdown);
    expect(topLevel()).toContain(PERSISTENT_LAYOUT);
    expect(written(kit)).toBe(markdown);
    expect(reopened(kit)).toBe(markdown);
  });

  it('leaves an island that does not parse as raw HTML', () => {
    const broken = island('6000,4000', ['<p>A</p>'], ['<h1>C</h1>']);
    load(kit, `${broken}\n`);
    expect(topLevel()).not.toContain(PERSISTENT_LAYOUT);
  });

  it('the Columns entry puts an empty two-column layout before a paragraph for the caret', () => {
    load(kit, '# T\n\nx\n', 'x');
    expect(insertBlock(kit.view, 'columns', { capabilities: ALL_CAPABILITIES })).toBe(true);
    expect(topLevel()).toEqual(['heading', PERSISTENT_LAYOUT, 'paragraph']);
    expect(kit.view.state.selection.$from.parent.type.name).toBe('paragraph');
    expect(written(kit)).toBe(`# T\n\n${island('5000,5000', ['<p></p>'], ['<p></p>'])}\n`);
  });
});

describe('layout edits', () => {
  it('three columns redistribute A B C D E as A B / C D / E; a refused edit changes nothing', () => {
    load(kit, `${island('5000,5000', ['<p>A</p>', '<p>B</p>', '<p>C</p>'], ['<p>D</p>', '<p>E</p>'])}\n`);
    const target = firstOf(PERSISTENT_LAYOUT);
    expect(editLayout(kit.view.state, target, (model) => setLayoutColumnCount(model, 2))).toBeNull();
    kit.view.dispatch(editLayout(kit.view.state, target, (model) => setLayoutColumnCount(model, 3))!);
    expect(written(kit)).toBe(`${island('3334,3333,3333', ['<p>A</p>', '<p>B</p>'], ['<p>C</p>', '<p>D</p>'], ['<p>E</p>'])}\n`);
    expect(editLayout(kit.view.state, { ...target, nodeSize: target.nodeSize + 1 }, (model) => model)).toBeNull();
  });

  it('removing the columns keeps every block in reading order, images as image blocks', () => {
    const figure = '<figure data-tiru-image="1" data-tiru-ratio="0.5"><img src="a.png" alt="Cap"></figure>';
    load(kit, `# T\n\n${island('6000,4000', ['<p>A</p>', figure], ['<h2>C</h2>', '<ul><li><p>d</p></li></ul>'])}\n\nend\n`);
    const target = firstOf(PERSISTENT_LAYOUT);
    kit.view.dispatch(linearizeLayout(kit.view.state, target)!);
    expect(topLevel()).toEqual(['heading', 'paragraph', 'image-block', 'heading', 'bullet_list', 'paragraph']);
    const shown = kit.view.state.doc.child(2).attrs;
    expect([shown.src, shown.caption, shown.ratio]).toEqual(['a.png', 'Cap', 0.5]);
    expect(linearizeLayout(kit.view.state, target)).toBeNull();
  });
});

describe('image rows', () => {
  it.each([
    ['the image before', `${image('a')}\n\n${image('b')}\n`, 1, ['a', 'b']],
    ['the image after when the block before is text', `text\n\n${image('a')}\n\n${image('b')}\n`, 1, ['a', 'b']],
    ['a row before as its new last column', `${island('5000,5000', ['<figure data-tiru-image="1"><img src="a.png"></figure>'], ['<figure data-tiru-image="1"><img src="b.png"></figure>'])}\n\n${image('c')}\n`, 1, ['a', 'b', 'c']],
    ['a row after as its new first column', `text\n\n${image('c')}\n\n${island('5000,5000', ['<figure data-tiru-image="1"><img src="a.png"></figure>'], ['<figure data-tiru-image="1"><img src="b.png"></figure>'])}\n`, 1, ['c', 'a', 'b']],
  ])('joining takes %s', (_name, markdown, index, sources) => {
    load(kit, markdown);
    const tr = joinImageRow(kit.view.state, imageAt(index));
    expect(tr).not.toBeNull();
    kit.view.dispatch(tr!);
    const model = layoutModelAt(kit.view.state, firstOf(PERSISTENT_LAYOUT))!;
    expect(model.columns.map((column) => /src="(\w+)\.png"/.exec(column.blocks[0]!.html)![1])).toEqual(sources);
    expect(kit.view.state.selection.from).toBe(firstOf(PERSISTENT_LAYOUT).pos);
  });

  it.each([
    ['a fourth image onto a row of three', `${island('3334,3333,3333', ...['a', 'b', 'c'].map((name) => [`<figure data-tiru-image="1"><img src="${name}.png"></figure>`]))}\n\n${image('d')}\n`, 1],
    ['an image between paragraphs', `x\n\n${image('a')}\n\ny\n`, 1],
  ])('joining refuses %s', (_name, markdown, index) => {
    load(kit, markdown);
    expect(joinImageRow(kit.view.state, imageAt(index))).toBeNull();
  });

  it('places two or three consecutive images side by side and refuses gaps', () => {
    load(kit, `${image('a')}\n\n${image('b')}\n\nx\n\n${image('c')}\n`);
    expect(placeImagesInRow(kit.view.state, [1, 3])).toBeNull();
    expect(placeImagesInRow(kit.view.state, [0])).toBeNull();
    kit.view.dispatch(placeImagesInRow(kit.view.state, [0, 1])!);
    expect(topLevel().slice(0, 3)).toEqual([PERSISTENT_LAYOUT, 'paragraph', 'image-block']);
    expect(kit.view.state.selection.$from.parent.textContent).toBe('x');
  });
});

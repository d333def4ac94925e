// @vitest-environment jsdom
// Running insert catalogue entries on the real editor, as the slash menu does.
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { ALL_CAPABILITIES } from '../../../src/markdown/editor/block_catalogue.ts';
import { insertBlock } from '../../../src/markdown/editor/block_insert.ts';
import type { BlockEditorKit } from '../../../src/markdown/editor/editor_kit.ts';
import { load, openEditor, reopened, written } from './editor_dom.ts';

let kit: BlockEditorKit;
beforeAll(async () => {
  kit = await openEditor('');
});
afterAll(() => kit.destroy());

const typedQuery = (markdown: string, query: string) => load(kit, markdown, query);

const run = (id: string, extra = {}) => insertBlock(kit.view, id, { capabilities: ALL_CAPABILITIES, ...extra });

describe('inserting from a slash query', () => {
  it.each([
    { id: 'h2', markdown: 'a\n\n/h2\n\nz\n', query: '/h2', expected: 'a\n\n##\n\nz\n', caretIn: 'heading' },
    { id: 'h1', markdown: '- a\n- /h\n- c\n', query: '/h', expected: '- a\n\n#\n\n- c\n', caretIn: 'heading' },
    { id: 'code', markdown: '/dmk\n', query: '/dmk', expected: '```\n```\n', caretIn: 'code_block' },
    { id: 'math', markdown: '/fx\n', query: '/fx', expected: '$$\n$$\n', caretIn: 'code_block' },
    { id: 'quote', markdown: 'x\n\n/q\n', query: '/q', expected: 'x\n\n> <br />\n', caretIn: 'paragraph' },
    { id: 'divider', markdown: '/hr\n\nnext\n', query: '/hr', expected: '***\n\nnext\n', caretIn: 'paragraph' },
    { id: 'bullet-list', markdown: '/ul\n', query: '/ul', expected: '- <br />\n', caretIn: 'paragraph' },
    { id: 'task-list', markdown: '/todo\n', query: '/todo', expected: '- [ ] <br />\n', caretIn: 'paragraph' },
    // between bullets and to-dos only the box changes; the query is still cleared
    { id: 'task-list', markdown: '- a\n- b/t\n', query: 'b/t', expected: '- a\n- [ ] <br />\n', caretIn: 'paragraph' },
    { id: 'ordered-list', markdown: '- a\n- /ol\n- c\n', query: '/ol', expected: '- a\n\n1. <br />\n\n- c\n', caretIn: 'paragraph' },
    { id: 'callout-warning', markdown: '> /warn\n', query: '/warn', expected: '> [!WARNING]\n>\n> <br />\n', caretIn: 'paragraph' },
    { id: 'table', markdown: 'a\n\n/table\n', query: '/table', expected: 'a\n\n|   |   |\n| - | - |\n|   |   |\n', caretIn: 'paragraph', extra: { tableSize: { rows: 2, columns: 2 } } },
  ])('$id from "$query" in $markdown', ({ id, markdown, query, expected, caretIn, extra }) => {
    typedQuery(markdown, query);
    expect(run(id, extra)).toBe(true);
    expect(written(kit)).toBe(expected);
    expect(kit.view.state.selection.$from.parent.type.name).toBe(caretIn);
    expect(reopened(kit)).toBe(expected);
  });

  it('the caret lands in the new table\'s first cell', () => {
    typedQuery('/bg\n', '/bg');
    run('table');
    const { $from } = kit.view.state.selection;
    expect($from.node($from.depth - 1).type.name).toBe('table_header');
    expect(kit.view.state.doc.firstChild!.childCount).toBe(3);
  });

  it('a sized table at a top-level boundary goes there without an empty paragraph', () => {
    load(kit, 'one\n\ntwo\n');
    const boundary = kit.view.state.doc.child(0).nodeSize;
    expect(run('table', { at: boundary, tableSize: { rows: 1, columns: 12 } })).toBe(true);
    expect(written(kit)).toBe('one\n\n|   |   |   |   |   |   |   |   |   |\n| - | - | - | - | - | - | - | - | - |\n\ntwo\n');
  });

  it.each([
    { name: 'an unknown entry', id: 'nothing', capabilities: ALL_CAPABILITIES },
    { name: 'an entry whose capability is missing', id: 'table', capabilities: new Set<never>() },
    { name: 'columns inside a quote, where no top-level block holds the caret', id: 'columns', capabilities: ALL_CAPABILITIES, markdown: '> /x\n' },
  ])('refuses $name', ({ id, capabilities, markdown }) => {
    typedQuery(markdown ?? 'a\n\n/x\n', '/x');
    expect(insertBlock(kit.view, id, { capabilities })).toBe(false);
  });

  it('a web bookmark clears the query and opens the rich-link dialog', () => {
    typedQuery('/bookmark\n', '/bookmark');
    const openRichLink = vi.fn(() => true);
    expect(run('bookmark', { openRichLink })).toBe(true);
    expect(openRichLink).toHaveBeenCalledWith('bookmark', null);
    expect(kit.view.state.doc.firstChild!.textContent).toBe('');
  });
});

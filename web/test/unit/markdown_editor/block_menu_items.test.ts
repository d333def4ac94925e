// @vitest-environment jsdom
// What the block menu's search finds, and the type a block shows on its handle and menu.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { actionMatches, catalogueMatches, CONTENT_ACTIONS, TURN_INTO_ALL, type BlockMenuAction } from '../../../src/markdown/editor/block_menu_items.ts';
import { blockCommand } from '../../../src/markdown/editor/block_catalogue.ts';
import { blockTypeOf } from '../../../src/markdown/editor/block_types.ts';
import type { BlockEditorKit } from '../../../src/markdown/editor/editor_kit.ts';
import { load, openEditor } from './editor_dom.ts';

const ACTIONS: BlockMenuAction[] = [...TURN_INTO_ALL, 'list-lift', 'list-sink', 'image-side-by-side', ...CONTENT_ACTIONS, 'delete'];
const found = (query: string) => ACTIONS.filter((action) => actionMatches(action, 'en', query));

describe('the block menu search', () => {
  it.each([
    ['outdent', ['list-lift']],
    ['  INDENT ', ['list-sink']],
    ['backspace', ['delete']],
    ['⌘D', ['duplicate']],
    ['note', ['callout']],
    ['numbered', ['ordered']],
    ['heading 4', ['h4']],
    ['三级', ['h3']],
    ['move', ['move-up', 'move-down']],
    ['gallery', ['image-side-by-side']],
    ['图片并排', ['image-side-by-side']],
  ])('"%s" finds %j', (query, expected) => {
    expect(found(query)).toEqual(expected);
  });

  it('an empty query keeps everything', () => {
    expect(found(' ')).toEqual(ACTIONS);
  });

  it('finds catalogue entries by either label or id, not by pinyin', () => {
    const table = blockCommand('table')!;
    expect(['表格', 'TAB', 'table'].map((query) => catalogueMatches(table, query))).toEqual([true, true, true]);
    expect(catalogueMatches(table, 'biaoge')).toBe(false);
  });
});

describe('block types', () => {
  let kit: BlockEditorKit;
  beforeAll(async () => {
    kit = await openEditor('');
  });
  afterAll(() => kit.destroy());

  it.each([
    ['plain', 'text', 'T'],
    ['#### four', 'h4', 'H4'],
    ['> [!WARNING]\n>\n> w', 'callout', '!'],
    ['> q', 'quote', '❞'],
    ['- [ ] t', 'todo', '✓'],
    ['3. o', 'ordered', '1.'],
    ['```\nc\n```', 'code', '<>'],
    ['| a |\n| - |\n| 1 |', 'table', '▦'],
    ['***', 'divider', '—'],
    ['[Site](https://example.com "tiru:bookmark")', 'bookmark', '↗'],
  ])('%j is %s', (markdown, id, glyph) => {
    load(kit, `${markdown}\n`);
    const entry = blockTypeOf(kit.view.state.doc.child(0));
    expect([entry.id, entry.glyph]).toEqual([id, glyph]);
  });
});

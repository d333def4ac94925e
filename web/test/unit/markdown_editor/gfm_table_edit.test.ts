// @vitest-environment jsdom
import type { Node } from '@milkdown/kit/prose/model';
import { TextSelection } from '@milkdown/kit/prose/state';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BlockEditorKit } from '../../../src/markdown/editor/editor_kit.ts';
import { tableCellKey } from '../../../src/markdown/editor/gfm_cell_keys.ts';
import { gfmTableAction, gfmTableContext, type GfmTableAction } from '../../../src/markdown/editor/gfm_table_edit.ts';
import { load, openEditor, written } from './editor_dom.ts';

let kit: BlockEditorKit;
beforeAll(async () => {
  kit = await openEditor('');
});
afterAll(() => kit.destroy());

const TWO_ROWS = '| a | b |\n| :-: | --- |\n| 1 | 2 |\n';
const THREE_ROWS = '| a | b |\n| --- | --- |\n| 1 | 2 |\n| 3 | 4 |\n';

function tableTarget() {
  let target = { pos: -1, nodeSize: 0 };
  kit.view.state.doc.descendants((node: Node, pos) => {
    if (node.type.name === 'table' && target.pos < 0) target = { pos, nodeSize: node.nodeSize };
    return target.pos < 0;
  });
  return target;
}

// The table's cells as text, "|" between cells and "/" between rows.
function cells(): string {
  const table = kit.view.state.doc.nodeAt(tableTarget().pos)!;
  const rows: string[] = [];
  table.forEach((row) => {
    const texts: string[] = [];
    row.forEach((cell) => texts.push(`${cell.textContent || '_'}${cell.attrs.alignment ? `:${String(cell.attrs.alignment)[0]}` : ''}`));
    rows.push(texts.join('|'));
  });
  return rows.join(' / ');
}

describe('GFM table actions', () => {
  it.each([
    ['row below the header', TWO_ROWS, 'row-after', 0, 1, 'a:c|b / _:c|_ / 1:c|2'],
    ['row above a body row', THREE_ROWS, 'row-before', 2, 0, 'a|b / 1|2 / _|_ / 3|4'],
    ['delete a body row of three', THREE_ROWS, 'delete-row', 1, 0, 'a|b / 3|4'],
    ['column right takes the column alignment', TWO_ROWS, 'column-after', 1, 0, 'a:c|_:c|b / 1:c|_:c|2'],
    ['column left', THREE_ROWS, 'column-before', 0, 1, 'a|_|b / 1|_|2 / 3|_|4'],
    ['delete a column', TWO_ROWS, 'delete-column', 0, 1, 'a:c / 1:c'],
    ['align right', TWO_ROWS, 'align-right', 1, 1, 'a:c|b:r / 1:c|2:r'],
  ] as const)('%s', (_name, markdown, action, row, column, expected) => {
    load(kit, markdown);
    const tr = gfmTableAction(kit.view.state, tableTarget(), action, row, column);
    kit.view.dispatch(tr!);
    expect(cells()).toBe(expected);
  });

  it.each([
    ['deleting a row of a 2-row table', TWO_ROWS, 'delete-row', 1, 0],
    ['a row above the header', TWO_ROWS, 'row-before', 0, 0],
    ['deleting the only column', '| a |\n| --- |\n| 1 |\n', 'delete-column', 0, 0],
    ['a cell outside the table', TWO_ROWS, 'row-after', 5, 0],
  ] as const)('refuses %s', (_name, markdown, action: GfmTableAction, row, column) => {
    load(kit, markdown);
    expect(gfmTableAction(kit.view.state, tableTarget(), action, row, column)).toBeNull();
  });

  it('refuses a stale target', () => {
    load(kit, TWO_ROWS);
    expect(gfmTableAction(kit.view.state, { ...tableTarget(), nodeSize: 3 }, 'row-after', 0, 0)).toBeNull();
  });

  it('reports what the toolbar may offer', () => {
    load(kit, TWO_ROWS);
    expect(gfmTableContext(kit.view.state, tableTarget(), 0, 0)).toEqual({
      row: 0, column: 0, rowCount: 2, columnCount: 2, rowKind: 'header', alignment: 'center', canInsertRowBefore: false, canDeleteRow: false, canDeleteColumn: true,
    });
    expect(gfmTableContext(kit.view.state, tableTarget(), 1, 1)?.canDeleteRow).toBe(false);
  });

  it('writes and reopens an edited table identically', () => {
    load(kit, TWO_ROWS);
    kit.view.dispatch(gfmTableAction(kit.view.state, tableTarget(), 'column-after', 0, 0)!);
    const text = written(kit);
    load(kit, text);
    expect(written(kit)).toBe(text);
  });
});

// Puts the caret at the end of the cell holding `text`.
function caretIn(text: string): void {
  let at = -1;
  kit.view.state.doc.descendants((node: Node, pos) => {
    if (node.isText && node.text === text) at = pos + text.length;
  });
  kit.view.dispatch(kit.view.state.tr.setSelection(TextSelection.create(kit.view.state.doc, at)));
}
const caretCellText = () => kit.view.state.selection.$head.parent.textContent;
const press = (key: 'Tab' | 'Shift-Tab' | 'Enter') => {
  const tr = tableCellKey(kit.view.state, key);
  if (tr) kit.view.dispatch(tr);
  return tr !== null;
};

describe('GFM cell keys', () => {
  it.each([
    ['Tab to the next cell', 'a', 'Tab', 'b', 'a|b / 1|2 / 3|4'],
    ['Tab wraps to the next row', 'b', 'Tab', '1', 'a|b / 1|2 / 3|4'],
    ['Shift+Tab wraps to the previous row', '3', 'Shift-Tab', '2', 'a|b / 1|2 / 3|4'],
    ['Shift+Tab in the first header cell stays', 'a', 'Shift-Tab', 'a', 'a|b / 1|2 / 3|4'],
    ['Tab in the last cell adds a row', '4', 'Tab', '', 'a|b / 1|2 / 3|4 / _|_'],
    ['Enter goes down one row', 'b', 'Enter', '2', 'a|b / 1|2 / 3|4'],
    ['Enter in the last row adds a row', '3', 'Enter', '', 'a|b / 1|2 / 3|4 / _|_'],
  ] as const)('%s', (_name, from, key, to, table) => {
    load(kit, THREE_ROWS);
    caretIn(from);
    expect(press(key)).toBe(true);
    expect([caretCellText(), cells()]).toEqual([to, table]);
  });

  it('leaves keys outside tables to the editor', () => {
    load(kit, 'text\n');
    caretIn('text');
    expect(press('Tab')).toBe(false);
  });
});

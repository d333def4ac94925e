// The GFM table's toolbar buttons: rows, columns and alignment around the clicked cell, each
// disabled when the table would not allow it.
import type { UiLanguage } from '../../i18n/translate';
import { gfmTableAction, gfmTableContext, type GfmTableAction, type GfmTableContext } from '../../markdown/editor/gfm_table_edit';
import { dangerGroup, NOTICE_MS, toolbarButton, toolbarGroup, type ToolbarContext } from './node_toolbar_parts';

const UPDATED_MS = 1500;

const texts = (language: UiLanguage) =>
  language === 'en'
    ? {
        groups: { row: 'Row', column: 'Column', alignment: 'Alignment' },
        actions: { 'row-before': 'Row above', 'row-after': 'Row below', 'delete-row': 'Delete row', 'column-before': 'Column left', 'column-after': 'Column right', 'delete-column': 'Delete column', 'align-left': 'Align left', 'align-center': 'Align center', 'align-right': 'Align right' },
        header: 'header row', body: (row: number) => `body row ${row}`, column: (column: number) => `column ${column}`, defaultAlignment: 'default',
        alignments: { left: 'left', center: 'center', right: 'right' },
        updated: 'Table updated', invalid: 'This operation would make the GFM table invalid',
      }
    : {
        groups: { row: '行', column: '列', alignment: '对齐' },
        actions: { 'row-before': '上方插行', 'row-after': '下方插行', 'delete-row': '删除行', 'column-before': '左侧插列', 'column-after': '右侧插列', 'delete-column': '删除列', 'align-left': '左对齐', 'align-center': '居中', 'align-right': '右对齐' },
        header: '表头', body: (row: number) => `正文第 ${row} 行`, column: (column: number) => `第 ${column} 列`, defaultAlignment: '默认对齐',
        alignments: { left: '左对齐', center: '居中', right: '右对齐' },
        updated: '表格已更新', invalid: '该操作会使 GFM 表格无效',
      };

const GROUPS: { id: 'row' | 'column' | 'alignment'; actions: GfmTableAction[] }[] = [
  { id: 'row', actions: ['row-before', 'row-after', 'delete-row'] },
  { id: 'column', actions: ['column-before', 'column-after', 'delete-column'] },
  { id: 'alignment', actions: ['align-left', 'align-center', 'align-right'] },
];

// The clicked cell's row (0 is the header) and column, read from the table's rows.
export function cellPlace(cell: Element): { row: number; column: number } | null {
  const row = cell.closest('tr');
  const table = row?.closest('table');
  if (!row || !table) return null;
  return { row: Array.from(table.querySelectorAll('tr')).indexOf(row), column: Array.from(row.children).indexOf(cell) };
}

function enabled(action: GfmTableAction, table: GfmTableContext): boolean {
  if (action === 'row-before') return table.canInsertRowBefore;
  if (action === 'delete-row') return table.canDeleteRow;
  if (action === 'delete-column') return table.canDeleteColumn;
  return true;
}

// "header row · column 2 · default": where the toolbar acts, for its label and header.
export function cellDescription(language: UiLanguage, table: GfmTableContext): string {
  const text = texts(language);
  const row = table.rowKind === 'header' ? text.header : text.body(table.row);
  return [row, text.column(table.column + 1), table.alignment ? text.alignments[table.alignment] : text.defaultAlignment].join(' · ');
}

export function tableContextOf(context: ToolbarContext, row: number, column: number): GfmTableContext | null {
  return gfmTableContext(context.view.state, { pos: context.target.pos, nodeSize: context.target.size }, row, column);
}

export function gfmTableActions(context: ToolbarContext, row: number, column: number): HTMLElement[] {
  const text = texts(context.language);
  const table = tableContextOf(context, row, column);
  const run = (action: GfmTableAction) => {
    const tr = gfmTableAction(context.view.state, { pos: context.target.pos, nodeSize: context.target.size }, action, row, column);
    context.close();
    if (tr) context.view.dispatch(tr);
    context.notice(tr ? text.updated : text.invalid, tr ? UPDATED_MS : NOTICE_MS);
    context.view.focus();
  };
  const groups = GROUPS.map(({ id, actions }) =>
    toolbarGroup(text.groups[id], actions.map((action) => {
      const button = toolbarButton(text.actions[action], () => run(action));
      button.dataset.action = action;
      button.disabled = !table || !enabled(action, table);
      if (action.startsWith('align-')) button.setAttribute('aria-pressed', String(table?.alignment === action.slice('align-'.length)));
      return button;
    })));
  return [...groups, dangerGroup(context)];
}

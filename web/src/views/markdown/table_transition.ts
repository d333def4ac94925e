// Upgrading one GFM table to an advanced table and downgrading it again, each behind a
// confirmation that says what stays and what is lost.
import { closeHistory } from '@milkdown/kit/prose/history';
import type { UiLanguage } from '../../i18n/translate';
import { advancedTableLosses, type TableLoss } from '../../markdown/advanced_table';
import { advancedModelAt, advancedToGfm, gfmToAdvanced } from '../../markdown/editor/advanced_table_convert';
import { NOTICE_MS, toolbarButton, toolbarPanel, type ToolbarContext } from './node_toolbar_parts';

const DONE_MS = 2200;

const texts = (language: UiLanguage) =>
  language === 'en'
    ? {
        upgradeButton: 'Advanced table', downgradeButton: 'Convert to GFM', cancel: 'Cancel',
        upgradeLabel: 'Confirm advanced table upgrade',
        upgradeText: 'Convert only this GFM table. Advanced widths, merged cells and complex cells become available; one Undo restores the exact GFM table.',
        upgrade: 'Upgrade this table', upgraded: 'Current table upgraded · Undo restores GFM',
        downgradeLabel: 'Confirm GFM downgrade', downgrade: 'Confirm downgrade', downgraded: 'Current table downgraded',
        losses: (list: string[]) => `GFM cannot preserve: ${list.join(', ')}. Text remains in visual order.`,
        lossless: 'This table can be converted to GFM without loss.',
        lossNames: { 'column-widths': 'column widths', 'merged-cells': 'merged cells', 'cell-backgrounds': 'cell backgrounds', 'complex-blocks': 'complex cell blocks', 'inline-formatting': 'inline cell formatting' },
        changed: 'This table already changed',
      }
    : {
        upgradeButton: '升级为高级表格', downgradeButton: '降级为 GFM', cancel: '取消',
        upgradeLabel: '确认升级高级表格',
        upgradeText: '只转换当前 GFM 表格，以启用列宽、合并和复杂单元格；其他表格与正文不变，一次撤销可恢复原表格。',
        upgrade: '升级此表格', upgraded: '当前表格已升级 · 撤销可恢复 GFM',
        downgradeLabel: '确认降级为 GFM', downgrade: '确认降级', downgraded: '当前表格已降级',
        losses: (list: string[]) => `GFM 无法保留：${list.join('、')}；正文将按视觉顺序保留。`,
        lossless: '这个表格可以无损转换为 GFM。',
        lossNames: { 'column-widths': '列宽', 'merged-cells': '合并单元格', 'cell-backgrounds': '单元格底色', 'complex-blocks': '复杂单元格块', 'inline-formatting': '单元格行内格式' },
        changed: '这个表格已经发生变化',
      };

const targetOf = (context: ToolbarContext) => ({ pos: context.target.pos, nodeSize: context.target.size });

function finish(context: ToolbarContext, run: () => boolean, success: string): void {
  const text = texts(context.language);
  context.close();
  const done = run();
  context.notice(done ? success : text.changed, done ? DONE_MS : NOTICE_MS);
  context.view.focus();
}

function confirmPanel(context: ToolbarContext, label: string, message: string, confirm: HTMLElement): HTMLElement {
  const text = texts(context.language);
  const paragraph = document.createElement('p');
  paragraph.textContent = message;
  return toolbarPanel('editor-table-transition', label, [paragraph, confirm, toolbarButton(text.cancel, () => context.showActions())]);
}

export function upgradeButton(context: ToolbarContext): HTMLElement {
  const text = texts(context.language);
  const upgrade = () =>
    finish(context, () => {
      const result = gfmToAdvanced(context.view.state, targetOf(context));
      if (result.ok) context.view.dispatch(closeHistory(result.tr));
      return result.ok;
    }, text.upgraded);
  const button = toolbarButton(text.upgradeButton, () => context.showPanel(confirmPanel(context, text.upgradeLabel, text.upgradeText, toolbarButton(text.upgrade, upgrade))));
  button.dataset.action = 'table-upgrade';
  return button;
}

export const lossText = (language: UiLanguage, losses: readonly TableLoss[]): string =>
  losses.length === 0 ? texts(language).lossless : texts(language).losses(losses.map((loss) => texts(language).lossNames[loss]));

export function downgradeButton(context: ToolbarContext): HTMLElement {
  const text = texts(context.language);
  const downgrade = () =>
    finish(context, () => {
      const tr = advancedToGfm(context.view.state, targetOf(context));
      if (tr) context.view.dispatch(closeHistory(tr));
      return tr !== null;
    }, text.downgraded);
  const open = () => {
    const model = advancedModelAt(context.view.state, targetOf(context));
    if (!model) {
      context.close();
      return context.notice(text.changed, NOTICE_MS);
    }
    context.showPanel(confirmPanel(context, text.downgradeLabel, lossText(context.language, advancedTableLosses(model)), toolbarButton(text.downgrade, downgrade)));
  };
  const button = toolbarButton(text.downgradeButton, open);
  button.dataset.action = 'table-downgrade';
  return button;
}

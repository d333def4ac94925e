// The layout's toolbar buttons: column count, width presets, rotation and removing the
// columns (after a confirmation that says what is lost).
import type { UiLanguage } from '../../i18n/translate';
import { editLayout, layoutModelAt, linearizeLayout } from '../../markdown/editor/layout_commands';
import { presetWidths, unwrapLosses, type LayoutModel, type WidthPreset } from '../../markdown/layout_columns';
import { rotateLayout, setLayoutColumnCount, setLayoutWidthPreset } from '../../markdown/layout_edit';
import { sameWidths } from '../../markdown/width_rules';
import { confirmPanel, dangerGroup, NOTICE_MS, toolbarButton, toolbarGroup, type ToolbarContext } from './node_toolbar_parts';

const UPDATED_MS = 1500;
const REFUSED_MS = 2400;
const REMOVED_MS = 1800;

type LayoutAction = 'layout-two' | 'layout-three' | 'layout-left-wide' | 'layout-equal' | 'layout-right-wide' | 'layout-previous' | 'layout-next';

const texts = (language: UiLanguage) =>
  language === 'en'
    ? {
        groups: { structure: 'Structure', width: 'Width', order: 'Order', more: 'More' },
        actions: { 'layout-two': '2 columns', 'layout-three': '3 columns', 'layout-left-wide': 'Left wide', 'layout-equal': 'Equal', 'layout-right-wide': 'Right wide', 'layout-previous': 'Rotate previous', 'layout-next': 'Rotate next', 'layout-linearize': 'Remove columns' },
        updated: 'Column layout updated', refused: 'The layout already has this setting',
        confirmLabel: 'Confirm remove columns', widths: ' and custom widths',
        message: (widths: string) => `The column structure${widths} will be removed. Every block remains in left-to-right, top-to-bottom reading order.`,
        confirm: 'Remove columns', cancel: 'Cancel', removed: 'Columns removed; blocks kept in reading order', changed: 'This layout already changed',
      }
    : {
        groups: { structure: '结构', width: '列宽', order: '顺序', more: '更多' },
        actions: { 'layout-two': '两列', 'layout-three': '三列', 'layout-left-wide': '左宽', 'layout-equal': '等宽', 'layout-right-wide': '右宽', 'layout-previous': '向前轮换', 'layout-next': '向后轮换', 'layout-linearize': '解除分栏' },
        updated: '分栏已更新', refused: '分栏已是这个设置或已经发生变化',
        confirmLabel: '确认解除分栏', widths: '和自定义列宽',
        message: (widths: string) => `将移除分栏结构${widths}；所有块会按从左到右、列内从上到下的阅读顺序保留。`,
        confirm: '确认解除', cancel: '取消', removed: '已解除分栏，所有块按阅读顺序保留', changed: '这个分栏已经发生变化',
      };

const PRESETS: Partial<Record<LayoutAction, WidthPreset>> = { 'layout-left-wide': 'left-wide', 'layout-equal': 'equal', 'layout-right-wide': 'right-wide' };

function edit(action: LayoutAction): (model: LayoutModel) => LayoutModel | null {
  if (action === 'layout-two' || action === 'layout-three') return (model) => setLayoutColumnCount(model, action === 'layout-two' ? 2 : 3);
  if (action === 'layout-previous' || action === 'layout-next') return (model) => rotateLayout(model, action === 'layout-previous' ? 'previous' : 'next');
  const preset = PRESETS[action]!;
  return (model) => setLayoutWidthPreset(model, preset);
}

function pressed(action: LayoutAction, model: LayoutModel): boolean | null {
  const count = model.columns.length as 2 | 3;
  if (action === 'layout-two' || action === 'layout-three') return count === (action === 'layout-two' ? 2 : 3);
  const preset = PRESETS[action];
  return preset ? sameWidths(presetWidths(preset, count), model.widths) : null;
}

const targetOf = (context: ToolbarContext) => ({ pos: context.target.pos, nodeSize: context.target.size });

function run(context: ToolbarContext, action: LayoutAction): void {
  const text = texts(context.language);
  const tr = editLayout(context.view.state, targetOf(context), edit(action));
  context.close();
  if (!tr) return context.notice(text.refused, REFUSED_MS);
  context.view.dispatch(tr);
  context.notice(text.updated, UPDATED_MS);
}

function linearizePanel(context: ToolbarContext, model: LayoutModel): HTMLElement {
  const text = texts(context.language);
  return confirmPanel(context, {
    label: text.confirmLabel,
    message: text.message(unwrapLosses(model).includes('column-widths') ? text.widths : ''),
    confirm: text.confirm,
    cancel: text.cancel,
    onConfirm: () => {
      const tr = linearizeLayout(context.view.state, targetOf(context));
      context.close();
      if (!tr) return context.notice(text.changed, NOTICE_MS);
      context.view.dispatch(tr);
      context.view.focus();
      context.notice(text.removed, REMOVED_MS);
    },
  });
}

export function layoutActions(context: ToolbarContext): HTMLElement[] {
  const model = layoutModelAt(context.view.state, targetOf(context));
  if (!model) return [];
  const text = texts(context.language);
  const button = (action: LayoutAction) => {
    const element = toolbarButton(text.actions[action], () => run(context, action));
    element.dataset.action = action;
    const isPressed = pressed(action, model);
    if (isPressed !== null) element.setAttribute('aria-pressed', String(isPressed));
    return element;
  };
  const linearize = toolbarButton(text.actions['layout-linearize'], () => context.showPanel(linearizePanel(context, model)));
  linearize.dataset.action = 'layout-linearize';
  return [
    toolbarGroup(text.groups.structure, [button('layout-two'), button('layout-three')]),
    toolbarGroup(text.groups.width, [button('layout-left-wide'), button('layout-equal'), button('layout-right-wide')]),
    toolbarGroup(text.groups.order, [button('layout-previous'), button('layout-next')]),
    toolbarGroup(text.groups.more, [linearize]),
    dangerGroup(context),
  ];
}

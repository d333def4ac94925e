// The appearance buttons added to the editor's floating selection toolbar: underline,
// highlight, the format brush and clear formatting.
import type { ToolbarFeatureConfig } from '@milkdown/crepe/feature/toolbar';
import { editorViewCtx } from '@milkdown/kit/core';
import type { Ctx } from '@milkdown/kit/ctx';
import type { UiLanguage } from '../../i18n/translate.ts';
import { applyFormat, formatState } from './appearance_commands.ts';
import { EDITOR_COMMAND_EVENT } from './format_brush.ts';

type ToolbarBuilder = Parameters<NonNullable<ToolbarFeatureConfig['buildToolbar']>>[0];

const glyph = (text: string) => `<span class="tiru-toolbar-glyph">${text}</span>`;
const viewOf = (ctx: Ctx) => ctx.get(editorViewCtx);

const labels = (language: UiLanguage) =>
  language === 'en'
    ? { group: 'Appearance', underline: 'Underline', highlight: 'Highlight', brush: 'Format brush', clear: 'Clear formatting' }
    : { group: '外观', underline: '下划线', highlight: '高亮', brush: '格式刷', clear: '清除格式' };

const sendCommand = (ctx: Ctx, id: string) => viewOf(ctx).dom.dispatchEvent(new CustomEvent(EDITOR_COMMAND_EVENT, { bubbles: true, detail: { id } }));

export function addAppearanceButtons(builder: ToolbarBuilder, language: UiLanguage): void {
  const text = labels(language);
  const format = (ctx: Ctx, id: 'underline' | 'clear-format') => {
    const view = viewOf(ctx);
    const tr = applyFormat(view.state, { id }, view.composing);
    if (tr) view.dispatch(tr);
  };
  builder
    .addGroup('tiru-appearance', text.group)
    .addItem('tiru-underline', { label: text.underline, icon: glyph('U'), active: (ctx: Ctx) => formatState(viewOf(ctx).state).underline, onRun: (ctx: Ctx) => format(ctx, 'underline') })
    .addItem('tiru-highlight', { label: text.highlight, icon: glyph('H'), active: (ctx: Ctx) => formatState(viewOf(ctx).state).backgroundColor === 'yellow', onRun: (ctx: Ctx) => sendCommand(ctx, 'highlight') })
    .addItem('tiru-format-brush', { label: text.brush, icon: glyph('✎'), active: () => false, onRun: (ctx: Ctx) => sendCommand(ctx, 'copy-format') })
    .addItem('tiru-clear-format', { label: text.clear, icon: glyph('⌫'), active: () => false, onRun: (ctx: Ctx) => format(ctx, 'clear-format') });
}

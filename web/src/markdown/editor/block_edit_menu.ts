// The ready-made editor's own block menu (opened by the handle's "+") offers the insert
// catalogue in its five groups instead of its built-in entries.
import type { BlockEditFeatureConfig } from '@milkdown/crepe/feature/block-edit';
import { editorViewCtx } from '@milkdown/kit/core';
import type { Ctx } from '@milkdown/kit/ctx';
import type { EditorView } from '@milkdown/kit/prose/view';
import type { UiLanguage } from '../../i18n/translate.ts';
import { ALL_CAPABILITIES, BLOCK_CATEGORIES, blockCommands, isAvailable, labelIn, otherLabel, type BlockCommand } from './block_catalogue.ts';

export type RunInsert = (view: EditorView, id: string) => void;

const INVISIBLE_SEPARATOR = '\u2063';

// The interface label, then every other name the menu's own filter should find, once each.
export function searchableLabel(command: BlockCommand, language: UiLanguage): string {
  const names = [labelIn(command, language), otherLabel(command, language), command.search.fullPinyin, command.search.initials, ...command.search.abbreviations, command.id];
  const seen = new Set<string>();
  return names.filter((name) => !seen.has(name.toLowerCase()) && seen.add(name.toLowerCase())).join(INVISIBLE_SEPARATOR);
}

const escapeHtml = (text: string) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

export const glyphIcon = (glyph: string): string =>
  `<span class="tiru-block-icon${[...glyph].length > 2 ? ' is-long' : ''}">${escapeHtml(glyph)}</span>`;

export function blockEditMenuConfig(language: UiLanguage, run: RunInsert): BlockEditFeatureConfig {
  return {
    textGroup: null,
    listGroup: null,
    advancedGroup: null,
    buildMenu: (builder) => {
      for (const category of BLOCK_CATEGORIES) {
        const group = builder.addGroup(`tiru-${category.id}`, language === 'en' ? category.en : category.zh);
        for (const command of blockCommands) {
          if (command.category !== category.id || !isAvailable(command, ALL_CAPABILITIES)) continue;
          group.addItem(command.id, { label: searchableLabel(command, language), icon: glyphIcon(command.glyph), onRun: (ctx: Ctx) => run(ctx.get(editorViewCtx), command.id) });
        }
      }
    },
  };
}

// What a Markdown document's rich blocks lose when it is saved as HTML or plain text.
// Saving as Markdown keeps everything; Word and PDF targets are not checked.
import type { I18nKey } from '../i18n/dictionary';

export type ExportLossTarget = 'markdown' | 'html' | 'text';
export type ExportLossCode = 'tiru-editability' | 'inline-appearance' | 'table-geometry' | 'layout-columns';

export interface ExportLossReport {
  target: ExportLossTarget;
  hasControlledInline: boolean;
  hasAdvancedTable: boolean;
  hasPersistentLayout: boolean;
  losses: ExportLossCode[];
}

const TARGETS: Record<string, ExportLossTarget> = { md: 'markdown', markdown: 'markdown', html: 'html', htm: 'html', txt: 'text', text: 'text' };

// The checked target of a save-as extension; null when that target is not checked.
export function exportLossTarget(extension: string): ExportLossTarget | null {
  return Object.hasOwn(TARGETS, extension.toLowerCase()) ? TARGETS[extension.toLowerCase()]! : null;
}

const CONTROLLED_INLINE = /data-tiru-(?:format|text-color|background-color)\s*=/;
const flaggedStartTag = (tag: string, attribute: string) =>
  new RegExp(`<${tag}\\b[^>]*\\s${attribute}\\s*=\\s*(?:"1"|'1')`, 'i');
const ADVANCED_TABLE = flaggedStartTag('table', 'data-tiru-table');
const LAYOUT_COLUMNS = flaggedStartTag('div', 'data-tiru-layout');

export const LOSS_TEXT_KEYS: Record<ExportLossCode, I18nKey> = {
  'tiru-editability': 'advancedExportLossEditability',
  'inline-appearance': 'advancedExportLossInline',
  'table-geometry': 'advancedExportLossTable',
  'layout-columns': 'advancedExportLossLayout',
};

export function checkExportLoss(markdown: string, target: ExportLossTarget): ExportLossReport {
  const hasControlledInline = CONTROLLED_INLINE.test(markdown);
  const hasAdvancedTable = ADVANCED_TABLE.test(markdown);
  const hasPersistentLayout = LAYOUT_COLUMNS.test(markdown);
  const losses: ExportLossCode[] = [];
  if (target !== 'markdown' && (hasControlledInline || hasAdvancedTable || hasPersistentLayout)) losses.push('tiru-editability');
  if (target === 'text') {
    if (hasControlledInline) losses.push('inline-appearance');
    if (hasAdvancedTable) losses.push('table-geometry');
    if (hasPersistentLayout) losses.push('layout-columns');
  }
  return { target, hasControlledInline, hasAdvancedTable, hasPersistentLayout, losses };
}

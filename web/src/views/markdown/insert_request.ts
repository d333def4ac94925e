// One road for every menu that adds a block: check the place still fits, run the entry, and
// say so when it did not go in.
import type { EditorView } from '@milkdown/kit/prose/view';
import type { UiLanguage } from '../../i18n/translate';
import { ALL_CAPABILITIES } from '../../markdown/editor/block_catalogue';
import { insertBlock, type RichLinkKind, type TableSize } from '../../markdown/editor/block_insert';
import { isProtectedBlock } from '../../markdown/editor/block_operations';
import { slashQuery } from '../../markdown/editor/slash_trigger';
import type { ShowNotice } from './editor_notice';

export interface InsertRequest {
  id: string;
  source: 'slash' | 'browse' | 'below';
  tableSize?: TableSize;
  position?: number;
}

export interface InsertContext {
  view: EditorView;
  newDocument: boolean;
  language: UiLanguage;
  notice: ShowNotice;
  openRichLink?(kind: RichLinkKind, at: number | null): boolean;
}

export const insertFailedText = (language: UiLanguage): string => (language === 'en' ? "This block couldn't be inserted" : '这个区块没有插入成功');

// Menus other than the slash menu insert into an empty textblock that is not the page title.
function inEmptyBodyBlock(view: EditorView, newDocument: boolean): boolean {
  const { $from } = view.state.selection;
  if (!$from.parent.isTextblock || $from.parent.content.size > 0 || $from.depth < 1) return false;
  return !isProtectedBlock(view.state.doc, $from.index(0), newDocument) || $from.depth > 1;
}

export function requestInsert(context: InsertContext, request: InsertRequest): boolean {
  const { view } = context;
  if (request.source === 'slash' && slashQuery(view.state, context.newDocument) === null) return false;
  if (request.source !== 'slash' && request.position === undefined && !inEmptyBodyBlock(view, context.newDocument)) return false;
  let inserted = false;
  try {
    inserted = insertBlock(view, request.id, { capabilities: ALL_CAPABILITIES, tableSize: request.tableSize, at: request.position, openRichLink: context.openRichLink });
  } catch {
    inserted = false;
  }
  if (inserted) view.focus();
  else context.notice(insertFailedText(context.language), 2400);
  return inserted;
}

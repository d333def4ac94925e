// What the block menu offers, with the words its search field finds each entry by.
import type { UiLanguage } from '../../i18n/translate.ts';
import type { ConvertibleType } from './block_conversion.ts';
import { blockTypeLabel } from './block_types.ts';

export type BlockMenuAction = ConvertibleType | 'list-lift' | 'list-sink' | 'image-side-by-side' | 'copy' | 'duplicate' | 'move-up' | 'move-down' | 'delete';

export const TURN_INTO_SHORTCUTS: readonly ConvertibleType[] = ['text', 'h1', 'h2', 'h3', 'bullet', 'ordered', 'todo', 'code'];
export const TURN_INTO_ALL: readonly ConvertibleType[] = ['text', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'quote', 'callout', 'code', 'bullet', 'ordered', 'todo'];
export const CONTENT_ACTIONS = ['copy', 'duplicate', 'move-up', 'move-down'] as const;

const HEADING_WORDS = ['一', '二', '三', '四', '五', '六'].map((name, index) => `${name}级标题 heading ${index + 1}`);

const KEYWORDS: Record<BlockMenuAction, string> = {
  copy: '复制 copy',
  duplicate: '副本 duplicate',
  'move-up': '上移 move up',
  'move-down': '下移 move down',
  'list-lift': '提升列表层级 decrease list level outdent',
  'list-sink': '下沉列表层级 increase list level indent',
  'image-side-by-side': '图片并排 place images side by side gallery columns',
  delete: '删除 delete backspace',
  text: '正文 text paragraph',
  h1: HEADING_WORDS[0]!,
  h2: HEADING_WORDS[1]!,
  h3: HEADING_WORDS[2]!,
  h4: HEADING_WORDS[3]!,
  h5: HEADING_WORDS[4]!,
  h6: HEADING_WORDS[5]!,
  quote: '引用 quote',
  callout: '高亮块 提示框 callout note',
  code: '代码 code',
  bullet: '无序列表 bullet',
  ordered: '有序列表 numbered ordered',
  todo: '待办清单 todo task',
};

export const SHORTCUT_TEXT: Partial<Record<BlockMenuAction, string>> = {
  copy: '⌘C',
  duplicate: '⌘D',
  'move-up': '⌘⇧↑',
  'move-down': '⌘⇧↓',
  delete: 'Delete Backspace',
};

const ACTION_LABELS: Record<Exclude<BlockMenuAction, ConvertibleType>, [string, string]> = {
  copy: ['复制', 'Copy'],
  duplicate: ['创建副本', 'Duplicate'],
  'move-up': ['上移', 'Move up'],
  'move-down': ['下移', 'Move down'],
  'list-lift': ['提升列表层级', 'Decrease list level'],
  'list-sink': ['下沉列表层级', 'Increase list level'],
  'image-side-by-side': ['图片并排', 'Place images side by side'],
  delete: ['删除', 'Delete'],
};

const isConvertible = (action: BlockMenuAction): action is ConvertibleType => !(action in ACTION_LABELS);

export function actionLabel(action: BlockMenuAction, language: UiLanguage): string {
  if (isConvertible(action)) return blockTypeLabel(action, language);
  return ACTION_LABELS[action][language === 'en' ? 1 : 0];
}

export const normaliseMenuQuery = (query: string): string => query.trim().toLowerCase();

// An action shows when the query occurs in its label, shortcut text and keywords.
export function actionMatches(action: BlockMenuAction, language: UiLanguage, query: string): boolean {
  const wanted = normaliseMenuQuery(query);
  if (wanted === '') return true;
  return `${actionLabel(action, language)} ${SHORTCUT_TEXT[action] ?? ''} ${KEYWORDS[action]}`.toLowerCase().includes(wanted);
}

// An insert-catalogue entry shows when the query occurs in either label or its id.
export function catalogueMatches(entry: { id: string; label: { zh: string; en: string } }, query: string): boolean {
  const wanted = normaliseMenuQuery(query);
  return wanted === '' || [entry.label.zh, entry.label.en, entry.id].some((name) => name.toLowerCase().includes(wanted));
}

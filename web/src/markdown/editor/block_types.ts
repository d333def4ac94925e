// The type a top-level block shows on its handle and in its menu: id, glyph and label.
import type { Node } from '@milkdown/kit/prose/model';
import type { UiLanguage } from '../../i18n/translate.ts';
import { calloutKind } from './callouts.ts';
import { richLinkBlockKind } from './rich_link_blocks.ts';

export interface BlockTypeEntry {
  id: string;
  glyph: string;
  zh: string;
  en: string;
}

const HEADING_NAMES = ['一', '二', '三', '四', '五', '六'];

export const BLOCK_TYPES: readonly BlockTypeEntry[] = [
  { id: 'text', glyph: 'T', zh: '正文', en: 'Text' },
  ...HEADING_NAMES.map((name, index) => ({ id: `h${index + 1}`, glyph: `H${index + 1}`, zh: `${name}级标题`, en: `Heading ${index + 1}` })),
  { id: 'quote', glyph: '❞', zh: '引用', en: 'Quote' },
  { id: 'callout', glyph: '!', zh: '高亮块', en: 'Callout' },
  { id: 'code', glyph: '<>', zh: '代码块', en: 'Code' },
  { id: 'bullet', glyph: '•', zh: '无序列表', en: 'Bullet list' },
  { id: 'ordered', glyph: '1.', zh: '有序列表', en: 'Numbered list' },
  { id: 'todo', glyph: '✓', zh: '待办清单', en: 'To-do list' },
  { id: 'image', glyph: '▧', zh: '图片', en: 'Image' },
  { id: 'table', glyph: '▦', zh: '表格', en: 'Table' },
  { id: 'math', glyph: '∑', zh: '公式', en: 'Equation' },
  { id: 'divider', glyph: '—', zh: '分割线', en: 'Divider' },
  { id: 'bookmark', glyph: '↗', zh: '网页书签', en: 'Web bookmark' },
  { id: 'audio', glyph: '♫', zh: '音频', en: 'Audio' },
  { id: 'video', glyph: '▶', zh: '视频', en: 'Video' },
  { id: 'file', glyph: '▤', zh: '文件', en: 'File' },
  { id: 'unknown', glyph: '◆', zh: '区块', en: 'Block' },
];

const byId = new Map(BLOCK_TYPES.map((entry) => [entry.id, entry]));
export const blockTypeEntry = (id: string): BlockTypeEntry => byId.get(id) ?? byId.get('unknown')!;
export const blockTypeLabel = (id: string, language: UiLanguage): string => blockTypeEntry(id)[language === 'en' ? 'en' : 'zh'];

// Names the framework gives node types, matched by the part that tells the kind.
const BY_NAME: [RegExp, string][] = [
  [/code/, 'code'],
  [/bullet/, 'bullet'],
  [/ordered/, 'ordered'],
  [/task|todo/, 'todo'],
  [/image/, 'image'],
  [/table/, 'table'],
  [/math/, 'math'],
  [/^hr$|horizontal|divider/, 'divider'],
];

function hasTaskItem(list: Node): boolean {
  let found = false;
  list.forEach((item) => (found ||= item.attrs.checked != null));
  return found;
}

export function blockTypeOf(block: Node): BlockTypeEntry {
  const richLink = richLinkBlockKind(block);
  if (richLink) return blockTypeEntry(richLink);
  const name = block.type.name;
  if (name === 'paragraph' || name === 'tiruAlignedParagraph') return blockTypeEntry('text');
  if (name === 'heading') return blockTypeEntry(`h${Math.min(6, Math.max(1, Number(block.attrs.level) || 1))}`);
  if (name === 'blockquote') return blockTypeEntry(calloutKind(block) ? 'callout' : 'quote');
  if (name === 'bullet_list' && hasTaskItem(block)) return blockTypeEntry('todo');
  const found = BY_NAME.find(([pattern]) => pattern.test(name.toLowerCase()));
  return blockTypeEntry(found ? found[1] : 'unknown');
}

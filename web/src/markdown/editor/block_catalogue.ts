// The one catalogue of blocks a user can add, and its search by name, pinyin and alias.
import type { UiLanguage } from '../../i18n/translate.ts';

export type BlockCategory = 'basic' | 'list' | 'media' | 'structure' | 'callout';
export type Capability = 'image' | 'table' | 'math';

export interface BlockCommand {
  readonly id: string;
  readonly category: BlockCategory;
  readonly label: { readonly zh: string; readonly en: string };
  readonly search: { readonly fullPinyin: string; readonly initials: string; readonly abbreviations: readonly string[] };
  readonly availability: 'always' | Capability;
  // Place in the browse menu's "Common" section, or null.
  readonly shortcutRank: number | null;
  readonly glyph: string;
}

type Row = [id: string, category: BlockCategory, zh: string, en: string, pinyin: string, initials: string, aliases: string, glyph: string, rank: number | null, availability?: Capability];

const ROWS: Row[] = [
  ['text', 'basic', '正文', 'Text', 'zhengwen', 'zw', 'paragraph p', 'T', null],
  ['h1', 'basic', '一级标题', 'Heading 1', 'yijibiaoti', 'yjbt', 'heading1 title1', 'H1', 0],
  ['h2', 'basic', '二级标题', 'Heading 2', 'erjibiaoti', 'ejbt', 'heading2 title2', 'H2', 1],
  ['h3', 'basic', '三级标题', 'Heading 3', 'sanjibiaoti', 'sjbt', 'heading3 title3', 'H3', 2],
  ['h4', 'basic', '四级标题', 'Heading 4', 'sijibiaoti', 'sjbt4', 'heading4 title4', 'H4', null],
  ['h5', 'basic', '五级标题', 'Heading 5', 'wujibiaoti', 'wjbt', 'heading5 title5', 'H5', null],
  ['h6', 'basic', '六级标题', 'Heading 6', 'liujibiaoti', 'ljbt', 'heading6 title6', 'H6', null],
  ['quote', 'basic', '引用', 'Quote', 'yinyong', 'yy', 'blockquote', '❝', 7],
  ['divider', 'basic', '分割线', 'Divider', 'fengexian', 'fgx', 'hr rule', '—', 9],
  ['bullet-list', 'list', '无序列表', 'Bullet List', 'wuxuliebiao', 'wxlb', 'bullets ul', '•', 4],
  ['ordered-list', 'list', '有序列表', 'Ordered List', 'youxuliebiao', 'yxlb', 'numbered ol', '1.', 3],
  ['task-list', 'list', '待办清单', 'To-do List', 'daibanqingdan', 'dbqd', 'todo task checklist', '☑', 5],
  ['image', 'media', '图片', 'Image', 'tupian', 'tp', 'img photo', '▧', null, 'image'],
  ['code', 'structure', '代码块', 'Code Block', 'daimakuai', 'dmk', 'code pre', '</>', 6],
  ['table', 'structure', '表格', 'Table', 'biaoge', 'bg', 'grid', '▦', null, 'table'],
  ['columns', 'structure', '分栏', 'Columns', 'fenlan', 'fl', 'layout columns split', '▥', null],
  ['math', 'structure', '数学公式', 'Equation', 'shuxuegongshi', 'sxgs', 'math latex formula', 'fx', null, 'math'],
  ['bookmark', 'media', '网页书签', 'Web bookmark', 'wangyeshuqian', 'wysq', 'bookmark linkcard link-card', '⌑', null],
  ['video', 'media', '视频', 'Video', 'shipin', 'sp', 'movie', '▶', null],
  ['audio', 'media', '音频', 'Audio', 'yinpin', 'yp', 'music sound', '♪', null],
  ['file', 'media', '文件', 'File', 'wenjian', 'wj', 'attachment attach', '⌕', null],
  ['callout-note', 'callout', '提示框·笔记', 'Callout · Note', 'tishikuangbiji', 'tskbj', 'note calloutnote', 'i', 8],
  ['callout-tip', 'callout', '提示框·提示', 'Callout · Tip', 'tishikuangtishi', 'tskts', 'tip callouttip', 'i', null],
  ['callout-important', 'callout', '提示框·重要', 'Callout · Important', 'tishikuangzhongyao', 'tskzy', 'important calloutimportant', '!', null],
  ['callout-warning', 'callout', '提示框·注意', 'Callout · Warning', 'tishikuangzhuyi', 'tskzyi', 'warning calloutwarning', '!', null],
  ['callout-caution', 'callout', '提示框·警告', 'Callout · Caution', 'tishikuangjinggao', 'tskjg', 'caution calloutcaution', '!', null],
];

export const blockCommands: readonly BlockCommand[] = Object.freeze(
  ROWS.map(([id, category, zh, en, fullPinyin, initials, aliases, glyph, shortcutRank, availability]) =>
    Object.freeze({
      id,
      category,
      label: Object.freeze({ zh, en }),
      search: Object.freeze({ fullPinyin, initials, abbreviations: Object.freeze(aliases.split(' ')) }),
      availability: availability ?? 'always',
      shortcutRank,
      glyph,
    }),
  ),
);

export const BLOCK_CATEGORIES: readonly { id: BlockCategory; zh: string; en: string }[] = [
  { id: 'basic', zh: '基础', en: 'Basics' },
  { id: 'list', zh: '列表', en: 'Lists' },
  { id: 'media', zh: '媒体与附件', en: 'Media & attachments' },
  { id: 'structure', zh: '结构与数据', en: 'Structure & data' },
  { id: 'callout', zh: '提示', en: 'Callouts' },
];

export const ALL_CAPABILITIES: ReadonlySet<Capability> = new Set(['image', 'table', 'math']);

export function isAvailable(command: BlockCommand, capabilities: ReadonlySet<Capability>): boolean {
  return command.availability === 'always' || capabilities.has(command.availability);
}

export const blockCommand = (id: string): BlockCommand | undefined => blockCommands.find((command) => command.id === id);

export const labelIn = (command: BlockCommand, language: UiLanguage): string => (language === 'en' ? command.label.en : command.label.zh);
export const otherLabel = (command: BlockCommand, language: UiLanguage): string => (language === 'en' ? command.label.zh : command.label.en);

export function normaliseQuery(query: string): string {
  return query.trim().replace(/^\/+/, '').trim().toLocaleLowerCase();
}

function rank(command: BlockCommand, query: string, language: UiLanguage): number | null {
  const lower = (text: string) => text.toLocaleLowerCase();
  const own = lower(labelIn(command, language));
  const others = [lower(otherLabel(command, language)), command.search.fullPinyin, command.search.initials, ...command.search.abbreviations.map(lower)];
  if (command.id === query) return 0;
  if (command.id.startsWith(query)) return 1;
  if (own.startsWith(query)) return 2;
  if (others.some((text) => text.startsWith(query))) return 3;
  if ([own, ...others, command.id].some((text) => text.includes(query))) return 4;
  return null;
}

// Ranked by how the query meets the entry, then in catalogue order.
export function searchBlockCommands(query: string, language: UiLanguage, commands: readonly BlockCommand[] = blockCommands): BlockCommand[] {
  const wanted = normaliseQuery(query);
  if (wanted === '') return [...commands];
  return commands
    .map((command, order) => ({ command, order, rank: rank(command, wanted, language) }))
    .filter((entry): entry is { command: BlockCommand; order: number; rank: number } => entry.rank !== null)
    .sort((a, b) => a.rank - b.rank || a.order - b.order)
    .map((entry) => entry.command);
}

// The browse menu's "Common" section.
export const commonCommands = (): BlockCommand[] =>
  blockCommands.filter((command) => command.shortcutRank !== null).sort((a, b) => a.shortcutRank! - b.shortcutRank!);

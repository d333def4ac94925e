// What the selection toolbar's type button shows for the selected top-level blocks, and the
// conversion it runs: a range inside one list is split out of it, anything else is converted
// as whole blocks.
import type { EditorState, Transaction } from '@milkdown/kit/prose/state';
import type { UiLanguage } from '../../i18n/translate.ts';
import { isProtectedBlock } from './block_operations.ts';
import { conversionType, convertBlocks, convertListRange, CONVERTIBLE_TYPES, type ConvertibleType } from './block_conversion.ts';

export interface SelectedBlock {
  type: ConvertibleType | null;
  index: number;
  protected: boolean;
}

export interface TypeModel {
  kind: 'single' | 'uniform' | 'mixed' | 'unavailable';
  currentType: ConvertibleType | null;
  canConvert: boolean;
  label: string;
  reason: string | null;
}

const TYPE_LABELS: Record<ConvertibleType, readonly [zh: string, en: string]> = {
  text: ['正文', 'Text'],
  h1: ['一级标题', 'Heading 1'],
  h2: ['二级标题', 'Heading 2'],
  h3: ['三级标题', 'Heading 3'],
  h4: ['四级标题', 'Heading 4'],
  h5: ['五级标题', 'Heading 5'],
  h6: ['六级标题', 'Heading 6'],
  quote: ['引用', 'Quote'],
  callout: ['高亮块', 'Callout'],
  code: ['代码块', 'Code block'],
  bullet: ['无序列表', 'Bullet list'],
  ordered: ['有序列表', 'Numbered list'],
  todo: ['待办清单', 'To-do list'],
};

export const TYPE_GLYPHS: Record<ConvertibleType, string> = {
  text: 'T', h1: 'H1', h2: 'H2', h3: 'H3', h4: 'H4', h5: 'H5', h6: 'H6', quote: '❞', callout: '▰', code: '{}', bullet: '•', ordered: '1.', todo: '✓',
};

const pick = (pair: readonly [string, string], language: UiLanguage) => pair[language === 'en' ? 1 : 0];
export const typeLabel = (type: ConvertibleType, language: UiLanguage): string => pick(TYPE_LABELS[type], language);

const UNAVAILABLE = { label: ['不可转换', 'Unavailable'], reason: ['选区包含受保护或不支持转换的区块', 'This selection contains a protected or unsupported block'] } as const;
const MIXED = { label: ['多种类型', 'Mixed types'], reason: ['请选择同一种类型的区块后再转换', 'Select blocks of one type to convert them safely'] } as const;

// Top-level blocks the selection touches (the caret's block for an empty selection).
export function selectedBlocks(state: EditorState, newDocument: boolean): SelectedBlock[] {
  const { from, to, empty } = state.selection;
  const found: SelectedBlock[] = [];
  state.doc.forEach((node, pos, index) => {
    const end = pos + node.nodeSize;
    const touched = empty ? pos < from && from < end : end > from && pos < to;
    if (touched) found.push({ type: conversionType(node), index, protected: isProtectedBlock(state.doc, index, newDocument) });
  });
  return found;
}

export function typeModel(blocks: readonly SelectedBlock[], language: UiLanguage): TypeModel {
  const unique = [...new Map(blocks.map((block) => [block.index, block])).values()];
  if (unique.length === 0 || unique.some((block) => block.protected || block.type === null || !CONVERTIBLE_TYPES.includes(block.type))) {
    return { kind: 'unavailable', currentType: null, canConvert: false, label: pick(UNAVAILABLE.label, language), reason: pick(UNAVAILABLE.reason, language) };
  }
  const types = new Set(unique.map((block) => block.type!));
  if (types.size > 1) return { kind: 'mixed', currentType: null, canConvert: false, label: pick(MIXED.label, language), reason: pick(MIXED.reason, language) };
  const currentType = unique[0]!.type!;
  return { kind: unique.length === 1 ? 'single' : 'uniform', currentType, canConvert: true, label: typeLabel(currentType, language), reason: null };
}

// The toolbar's conversion: the selected items of one list when that list is all that is
// selected and the range split is allowed, else the whole selected blocks.
export function convertSelection(state: EditorState, newDocument: boolean, type: ConvertibleType): Transaction | null {
  const blocks = selectedBlocks(state, newDocument);
  if (!typeModel(blocks, 'en').canConvert) return null;
  const only = blocks.length === 1 ? state.doc.child(blocks[0]!.index) : null;
  if (only && (only.type.name === 'bullet_list' || only.type.name === 'ordered_list')) {
    let listPos = 0;
    for (let index = 0; index < blocks[0]!.index; index++) listPos += state.doc.child(index).nodeSize;
    const { from, to } = state.selection;
    const inList = convertListRange(state, listPos, from, to, type, false);
    if (inList) return inList;
  }
  return convertBlocks(state, blocks.map((block) => block.index), type);
}

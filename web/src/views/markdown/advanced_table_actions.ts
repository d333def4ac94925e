// The advanced table's toolbar: merge and split the selected cells, their background, the
// clicked cell's blocks, the downgrade and Delete. Every edit checks the table is still the
// one the toolbar opened on and is its own undo step.
import { closeHistory } from '@milkdown/kit/prose/history';
import type { UiLanguage } from '../../i18n/translate';
import type { AdvancedTableModel } from '../../markdown/advanced_table';
import {
  canMergeTableCells, cellFacts, editTableCellBlocks, mergeTableCells, setTableCellBackground, splitTableCell,
  type CellAddress, type CellBlockChange, type MergeRefusal,
} from '../../markdown/advanced_table_edit';
import { APPEARANCE_PALETTE, paletteColour } from '../../markdown/appearance_palette';
import { advancedModelAt } from '../../markdown/editor/advanced_table_convert';
import { parseHtmlFragment } from '../../markdown/html_fragment';
import { parseRichBlock, type RichBlock } from '../../markdown/rich_block';
import { escapeText } from '../../markdown/rich_text_escaping';
import { captionedGroup, dangerGroup, NOTICE_MS, toolbarButton, toolbarGroup, toolbarPanel, type ToolbarContext } from './node_toolbar_parts';
import { downgradeButton } from './table_transition';

const DONE_MS = 2200;

const texts = (language: UiLanguage) =>
  language === 'en'
    ? {
        selection: 'Selection', merge: 'Merge', split: 'Split', style: 'Style', background: 'Background', cellContent: 'Cell content', cell: 'Cell', blocks: 'Blocks',
        more: 'More', dangerCaption: 'Danger',
        refusals: { 'single-cell': 'Select at least two cells', 'non-rectangular': 'Only a complete rectangle can be merged', 'cross-section': 'Header and body cannot be merged together', 'partial-span': 'Select the whole existing merged cell', 'invalid-selection': 'The current selection is stale' } as Partial<Record<MergeRefusal, string>>,
        merged: 'Selection merged · Undo restores it', splitDone: 'Cell split · Undo restores it', backgroundSet: 'Cell background updated', backgroundCleared: 'Cell background cleared',
        inserted: 'Cell block inserted', updated: 'Cell block updated', moved: 'Cell block moved', changed: 'This table selection already changed',
        picker: 'Cell background', swatch: (token: string) => `${token} cell background`, clear: 'Clear', back: 'Back',
        blockList: 'Cell blocks', edit: 'Edit', editLabel: (n: number) => `Edit block ${n}`, up: (n: number) => `Move block ${n} up`, down: (n: number) => `Move block ${n} down`,
        insert: 'Insert cell block', kinds: { paragraph: 'Paragraph', list: 'List', task: 'Task', code: 'Code' }, placeholder: 'New content',
        blockText: 'Cell block text', save: 'Save block', cancel: 'Cancel',
        header: (head: boolean, row: number, column: number, count: number) => `${head ? 'Header' : 'Body'} ${row} × ${column} · ${count} selected`,
      }
    : {
        selection: '选区', merge: '合并', split: '拆分', style: '样式', background: '底色', cellContent: '单元格内容', cell: '单元格', blocks: '块',
        more: '更多', dangerCaption: '危险',
        refusals: { 'single-cell': '至少选择两个单元格', 'non-rectangular': '只能合并完整矩形', 'cross-section': '不能跨表头和正文合并', 'partial-span': '选择必须包含整个已合并单元格', 'invalid-selection': '当前选区已失效' } as Partial<Record<MergeRefusal, string>>,
        merged: '已合并选区 · 撤销可恢复', splitDone: '已拆分单元格 · 撤销可恢复', backgroundSet: '已更新单元格底色', backgroundCleared: '已清除单元格底色',
        inserted: '已插入单元格块', updated: '已更新单元格块', moved: '已移动单元格块', changed: '这个表格选区已经发生变化',
        picker: '单元格底色', swatch: (token: string) => `${token} 单元格底色`, clear: '清除', back: '返回',
        blockList: '单元格块', edit: '编辑', editLabel: (n: number) => `编辑第 ${n} 个块`, up: (n: number) => `上移第 ${n} 个块`, down: (n: number) => `下移第 ${n} 个块`,
        insert: '插入单元格块', kinds: { paragraph: '段落', list: '列表', task: '任务', code: '代码' }, placeholder: '新内容',
        blockText: '单元格块文字', save: '保存块', cancel: '取消',
        header: (head: boolean, row: number, column: number, count: number) => `${head ? '表头' : '正文'} ${row} × ${column} · 已选 ${count} 格`,
      };

export interface AdvancedCellState {
  // The clicked cell and the selected rectangle, in grid addresses.
  clicked: CellAddress;
  selection: CellAddress[];
}

// "Body 1 × 2 · 1 selected": where the toolbar acts.
export const advancedCellDescription = (language: UiLanguage, cells: AdvancedCellState): string =>
  texts(language).header(cells.clicked.section === 'head', cells.clicked.row + 1, cells.clicked.column + 1, Math.max(1, cells.selection.length));

// Runs one model edit on the table when it is still the same node; reports either way.
function edit(context: ToolbarContext, change: (model: AdvancedTableModel) => AdvancedTableModel | null, success: string): void {
  const text = texts(context.language);
  const { pos, size } = context.target;
  const model = advancedModelAt(context.view.state, { pos, nodeSize: size });
  const next = model ? change(model) : null;
  context.close();
  if (!next) return context.notice(text.changed, NOTICE_MS);
  context.view.dispatch(closeHistory(context.view.state.tr.setNodeMarkup(pos, undefined, { model: next })));
  context.notice(success, DONE_MS);
}

function backgroundPicker(context: ToolbarContext, cells: AdvancedCellState, current: string | null): HTMLElement {
  const text = texts(context.language);
  const set = (token: string | null) => edit(context, (model) => setTableCellBackground(model, cells.selection, token), token ? text.backgroundSet : text.backgroundCleared);
  const swatches = APPEARANCE_PALETTE.map(({ token }) => {
    const swatch = toolbarButton('', () => set(token), 'editor-advanced-table-picker__swatch');
    swatch.setAttribute('aria-label', text.swatch(token));
    swatch.setAttribute('aria-pressed', String(current === token));
    swatch.style.backgroundColor = paletteColour(token)!.background;
    return swatch;
  });
  return toolbarPanel('editor-advanced-table-picker', text.picker, [...swatches, toolbarButton(text.clear, () => set(null)), toolbarButton(text.back, () => context.showActions())]);
}

const blockPlainText = (block: RichBlock): string => parseHtmlFragment(block.html).textContent ?? '';

const EDITABLE = (kind: string) => kind === 'paragraph' || kind === 'code' || kind.startsWith('heading-');

// The block again with new text, in its canonical form; null when it cannot hold it.
function rebuiltBlock(block: RichBlock, value: string): RichBlock | null {
  const escaped = escapeText(value);
  if (block.kind === 'paragraph') return parseRichBlock(`<p>${escaped}</p>`);
  if (block.kind.startsWith('heading-')) {
    const level = block.kind.slice('heading-'.length);
    return parseRichBlock(`<h${level}>${escaped}</h${level}>`);
  }
  const language = parseHtmlFragment(block.html).querySelector('code')?.getAttribute('data-language');
  const code = parseHtmlFragment('<pre><code></code></pre>');
  if (language) code.querySelector('code')!.setAttribute('data-language', language);
  code.querySelector('code')!.textContent = value;
  const holder = document.createElement('div');
  holder.append(code);
  return parseRichBlock(holder.innerHTML);
}

function newBlock(kind: 'paragraph' | 'list' | 'task' | 'code', placeholder: string): RichBlock {
  const html = {
    paragraph: `<p>${placeholder}</p>`,
    list: `<ul><li><p>${placeholder}</p></li></ul>`,
    task: `<ul data-tiru-task-list="1"><li data-checked="false"><p>${placeholder}</p></li></ul>`,
    code: `<pre><code>${placeholder}</code></pre>`,
  }[kind];
  return parseRichBlock(html) ?? { kind: 'paragraph', html: `<p>${placeholder}</p>` };
}

function blockEditForm(context: ToolbarContext, cells: AdvancedCellState, blocks: RichBlock[], index: number): HTMLElement {
  const text = texts(context.language);
  const input = document.createElement('input');
  input.type = 'text';
  input.value = blockPlainText(blocks[index]!);
  input.setAttribute('aria-label', text.blockText);
  const save = () => {
    const block = rebuiltBlock(blocks[index]!, input.value);
    edit(context, (model) => (block ? editTableCellBlocks(model, cells.clicked, { type: 'replace', index, block }) : null), text.updated);
  };
  const form = document.createElement('form');
  form.className = 'editor-advanced-table-block-edit';
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    save();
  });
  const submit = toolbarButton(text.save, () => {});
  submit.type = 'submit';
  form.append(input, submit, toolbarButton(text.cancel, () => context.showPanel(blockList(context, cells, blocks))));
  requestAnimationFrame(() => input.focus());
  return form;
}

function blockList(context: ToolbarContext, cells: AdvancedCellState, blocks: RichBlock[]): HTMLElement {
  const text = texts(context.language);
  const change = (changeOf: CellBlockChange, success: string) => edit(context, (model) => editTableCellBlocks(model, cells.clicked, changeOf), success);
  const rows = blocks.map((block, index) => {
    const row = document.createElement('div');
    row.className = 'editor-advanced-table-blocks__row';
    const name = document.createElement('span');
    name.textContent = `${index + 1}. ${block.kind}`;
    const editButton = toolbarButton(text.edit, () => context.showPanel(blockEditForm(context, cells, blocks, index)));
    editButton.setAttribute('aria-label', text.editLabel(index + 1));
    editButton.disabled = !EDITABLE(block.kind);
    const up = toolbarButton('↑', () => change({ type: 'move', from: index, to: index - 1 }, text.moved));
    up.setAttribute('aria-label', text.up(index + 1));
    up.disabled = index === 0;
    const down = toolbarButton('↓', () => change({ type: 'move', from: index, to: index + 1 }, text.moved));
    down.setAttribute('aria-label', text.down(index + 1));
    down.disabled = index === blocks.length - 1;
    row.append(name, editButton, up, down);
    return row;
  });
  const kinds = (['paragraph', 'list', 'task', 'code'] as const).map((kind) =>
    toolbarButton(text.kinds[kind], () => change({ type: 'insert', index: blocks.length, block: newBlock(kind, text.placeholder) }, text.inserted)));
  return toolbarPanel('editor-advanced-table-blocks', text.blockList, [...rows, toolbarGroup(text.insert, kinds), toolbarButton(text.back, () => context.showActions())]);
}

export function advancedTableActions(context: ToolbarContext, cells: AdvancedCellState): HTMLElement[] {
  const text = texts(context.language);
  const model = advancedModelAt(context.view.state, { pos: context.target.pos, nodeSize: context.target.size });
  if (!model) return [dangerGroup(context)];
  const check = canMergeTableCells(model, cells.selection);
  const facts = cellFacts(model, cells.clicked);
  const merge = toolbarButton(text.merge, () => edit(context, (current) => mergeTableCells(current, cells.selection), text.merged));
  merge.dataset.action = 'table-merge';
  merge.disabled = !check.ok;
  if (!check.ok) merge.title = text.refusals[check.reason] ?? check.reason;
  const split = toolbarButton(text.split, () => edit(context, (current) => splitTableCell(current, cells.clicked), text.splitDone));
  split.dataset.action = 'table-split';
  split.disabled = !facts?.canSplit;
  const background = toolbarButton(text.background, () => context.showPanel(backgroundPicker(context, cells, facts?.background ?? null)));
  background.dataset.action = 'table-background';
  background.disabled = cells.selection.length === 0;
  const blocksButton = toolbarButton(text.blocks, () => facts && context.showPanel(blockList(context, cells, facts.blocks)));
  blocksButton.dataset.action = 'table-blocks';
  blocksButton.disabled = !facts;
  const danger = dangerGroup(context);
  danger.querySelector('.editor-node-toolbar__caption')!.textContent = text.dangerCaption;
  return [
    toolbarGroup(text.selection, [merge, split]),
    toolbarGroup(text.style, [background]),
    captionedGroup(text.cellContent, text.cell, [blocksButton]),
    toolbarGroup(text.more, [downgradeButton(context)]),
    danger,
  ];
}

// Turning top-level blocks, or a range of items inside one list, into another block type.
import { Fragment, type Node, type Schema } from '@milkdown/kit/prose/model';
import { Selection, type EditorState, type Transaction } from '@milkdown/kit/prose/state';
import { calloutKind } from './callouts.ts';

export const CONVERTIBLE_TYPES = ['text', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'quote', 'callout', 'code', 'bullet', 'ordered', 'todo'] as const;
export type ConvertibleType = (typeof CONVERTIBLE_TYPES)[number];

interface ConversionItem {
  content: Fragment;
  text: string;
}

const isList = (node: Node) => node.type.name === 'bullet_list' || node.type.name === 'ordered_list';
const hasTaskItem = (list: Node) => {
  let found = false;
  list.forEach((item) => (found ||= item.attrs.checked != null));
  return found;
};

// The type a top-level block converts from, or null when it is not one of the convertible types.
export function conversionType(block: Node): ConvertibleType | null {
  switch (block.type.name) {
    case 'paragraph':
    case 'tiruAlignedParagraph':
      return 'text';
    case 'heading':
      return `h${Math.min(6, Math.max(1, block.attrs.level as number))}` as ConvertibleType;
    case 'blockquote':
      return calloutKind(block) ? 'callout' : 'quote';
    case 'code_block':
      return 'code';
    case 'bullet_list':
      return hasTaskItem(block) ? 'todo' : 'bullet';
    case 'ordered_list':
      return 'ordered';
    default:
      return null;
  }
}

const itemOf = (block: Node): ConversionItem => ({ content: block.type.name === 'code_block' ? textFragment(block) : block.content, text: block.textContent });

function itemsOf(block: Node, out: ConversionItem[]): void {
  if (block.isTextblock) {
    out.push(itemOf(block));
    return;
  }
  const before = out.length;
  block.forEach((child, _offset, index) => {
    if (index === 0 && block.type.name === 'blockquote' && calloutKind(block)) return;
    itemsOf(child, out);
  });
  if (out.length === before) out.push({ content: textFragment(block), text: block.textContent });
}

function textFragment(block: Node): Fragment {
  return block.textContent === '' ? Fragment.empty : Fragment.from(block.type.schema.text(block.textContent));
}

function listItem(schema: Schema, item: ConversionItem, type: ConvertibleType): Node {
  const attrs = type === 'ordered' ? { listType: 'ordered' } : type === 'todo' ? { listType: 'bullet', checked: false } : { listType: 'bullet' };
  return schema.nodes.list_item!.create(attrs, schema.nodes.paragraph!.create(null, item.content));
}

// The blocks of `type` made from the items; throws when the schema refuses one.
function buildBlocks(schema: Schema, items: ConversionItem[], type: ConvertibleType, orderStart = 1): Node[] {
  const { nodes } = schema;
  const paragraphs = () => items.map((item) => nodes.paragraph!.createChecked(null, item.content));
  switch (type) {
    case 'text':
      return paragraphs();
    case 'code':
      return items.map((item) => nodes.code_block!.create(null, item.text === '' ? null : schema.text(item.text)));
    case 'quote':
      return [nodes.blockquote!.createChecked(null, paragraphs())];
    case 'callout':
      return [nodes.blockquote!.createChecked(null, [nodes.paragraph!.create(null, schema.text('[!NOTE]')), ...paragraphs()])];
    case 'bullet':
    case 'todo':
      return [nodes.bullet_list!.createChecked(null, items.map((item) => listItem(schema, item, type)))];
    case 'ordered':
      return [nodes.ordered_list!.createChecked({ order: orderStart }, items.map((item) => listItem(schema, item, type)))];
    default:
      return items.map((item) => nodes.heading!.createChecked({ level: Number(type.slice(1)) }, item.content));
  }
}

function replaceWithBlocks(state: EditorState, from: number, to: number, blocks: Node[], caretBlock: number): Transaction {
  const tr = state.tr.replaceWith(from, to, blocks);
  let caretAt = from;
  for (let index = 0; index < caretBlock; index++) caretAt += blocks[index]!.nodeSize;
  return tr.setSelection(Selection.near(tr.doc.resolve(Math.min(caretAt + 1, tr.doc.content.size)))).scrollIntoView();
}

const tryBuild = (schema: Schema, items: ConversionItem[], type: ConvertibleType): Node[] | null => {
  try {
    return buildBlocks(schema, items, type);
  } catch {
    return null;
  }
};

// Consecutive top-level blocks replaced, in one step, by blocks of `type` built from their items.
export function convertBlocks(state: EditorState, indices: readonly number[], type: ConvertibleType): Transaction | null {
  const { doc } = state;
  const sorted = [...new Set(indices)].sort((a, b) => a - b);
  if (sorted.length === 0 || sorted[0]! < 0 || sorted[sorted.length - 1]! >= doc.childCount) return null;
  if (sorted.some((index, at) => at > 0 && index !== sorted[at - 1]! + 1)) return null;
  let from = 0;
  for (let index = 0; index < sorted[0]!; index++) from += doc.child(index).nodeSize;
  let to = from;
  const items: ConversionItem[] = [];
  for (const index of sorted) {
    const block = doc.child(index);
    itemsOf(block, items);
    to += block.nodeSize;
  }
  const blocks = tryBuild(state.schema, items, type);
  return blocks ? replaceWithBlocks(state, from, to, blocks, 0) : null;
}

interface ListSplit {
  before: Node[];
  source: ConversionItem[];
  // Nested lists left over after the range, in order.
  remainders: Node[];
  after: Node[];
  // Index in the list of the first item after the range.
  afterIndex: number;
  // What is left of an item after a converted line cannot stand as an item.
  broken: boolean;
}

const overlaps = (start: number, end: number, from: number, to: number) => start < Math.max(to, from + 1) && end > from;

// Keeps an ordered list's numbering for the items from `index` on.
const tail = (list: Node, index: number, items: Node[]) =>
  list.type.create(list.type.name === 'ordered_list' ? { ...list.attrs, order: (list.attrs.order as number) + index } : list.attrs, items);

function splitList(list: Node, listPos: number, from: number, to: number): ListSplit {
  const split: ListSplit = { before: [], source: [], remainders: [], after: [], afterIndex: list.childCount, broken: false };
  list.forEach((item, offset, index) => {
    const start = listPos + 1 + offset;
    const end = start + item.nodeSize;
    if (end <= from) return void split.before.push(item);
    if (start >= Math.max(to, from + 1)) {
      if (split.after.length === 0) split.afterIndex = index;
      return void split.after.push(item);
    }
    const head = item.firstChild;
    const inSource = head !== null && !isList(head) && overlaps(start + 1, start + 1 + head.nodeSize, from, to);
    const kept: Node[] = [];
    // A range on a later line of the item converts that line alone; what follows it in the
    // item stays a list item of its own.
    let lineTaken = false;
    const rest: Node[] = [];
    item.forEach((child, childOffset) => {
      const childStart = start + 1 + childOffset;
      if (rest.length > 0) return void rest.push(child);
      if (!isList(child)) {
        const inRange = inSource || overlaps(childStart, childStart + child.nodeSize, from, to);
        if (inRange) itemsOf(child, split.source);
        else (lineTaken ? rest : kept).push(child);
        lineTaken ||= inRange;
        return;
      }
      const nested = splitList(child, childStart, from, to);
      split.broken ||= nested.broken;
      if (nested.before.length > 0) kept.push(child.copy(Fragment.from(nested.before)));
      split.source.push(...nested.source);
      split.remainders.push(...nested.remainders);
      if (nested.after.length > 0) split.remainders.push(tail(child, nested.afterIndex, nested.after));
    });
    if (!inSource && kept.length > 0) split.before.push(item.copy(Fragment.from(kept)));
    if (rest.length === 0) return;
    if (!item.type.validContent(Fragment.from(rest))) split.broken = true;
    if (split.after.length === 0) split.afterIndex = index;
    split.after.push(item.copy(Fragment.from(rest)));
  });
  return split;
}

// A range inside one top-level list converted: the list before it, the new blocks, and the
// rest of the list after it (an ordered list keeps counting where it was).
export function convertListRange(state: EditorState, listPos: number, from: number, to: number, type: ConvertibleType, allowWholeList: boolean): Transaction | null {
  const list = state.doc.nodeAt(listPos);
  if (!list || !isList(list)) return null;
  const listType = conversionType(list);
  if (listType === type) return null;
  const split = splitList(list, listPos, from, to);
  if (split.source.length === 0 || split.broken) return null;
  const remainders = [...split.remainders];
  let afterItems = split.after;
  const last = remainders[remainders.length - 1];
  if (list.type.name === 'bullet_list' && last?.type.name === 'bullet_list') {
    remainders.pop();
    afterItems = [...childrenOf(last), ...split.after];
  }
  if (split.before.length === 0 && afterItems.length === 0 && remainders.length === 0 && !allowWholeList) return null;
  const built = tryBuild(state.schema, split.source, type);
  if (!built) return null;
  const blocks = [
    ...(split.before.length > 0 ? [list.copy(Fragment.from(split.before))] : []),
    ...built,
    ...remainders,
    ...(afterItems.length > 0 ? [tail(list, split.afterIndex, afterItems)] : []),
  ];
  return replaceWithBlocks(state, listPos, listPos + list.nodeSize, blocks, split.before.length > 0 ? 1 : 0);
}

function childrenOf(node: Node): Node[] {
  const children: Node[] = [];
  node.forEach((child) => children.push(child));
  return children;
}

// What the block menu may turn into another type: one textblock, list or quote.
export const canTurnInto = (block: Node): boolean => block.isTextblock || isList(block) || block.type.name === 'blockquote';

// A block as the one paragraph the block menu's turn-into starts from: a textblock's own
// content, a callout's second paragraph, else all its text run together.
function asOneItem(block: Node): ConversionItem {
  if (block.isTextblock) return itemOf(block);
  if (calloutKind(block)) {
    const second = block.childCount > 1 ? block.child(1) : null;
    return second?.isTextblock ? itemOf(second) : { content: second ? textFragment(second) : Fragment.empty, text: second?.textContent ?? '' };
  }
  return { content: textFragment(block), text: block.textContent };
}

// The block menu's turn-into of one top-level block; a callout gets the caret in its text.
export function turnBlockInto(state: EditorState, index: number, type: ConvertibleType): Transaction | null {
  const { doc } = state;
  if (index < 0 || index >= doc.childCount) return null;
  const block = doc.child(index);
  if (!canTurnInto(block) || conversionType(block) === type) return null;
  const blocks = tryBuild(state.schema, [asOneItem(block)], type);
  if (!blocks) return null;
  let from = 0;
  for (let at = 0; at < index; at++) from += doc.child(at).nodeSize;
  const tr = replaceWithBlocks(state, from, from + block.nodeSize, blocks, 0);
  if (type === 'callout') tr.setSelection(Selection.near(tr.doc.resolve(from + blocks[0]!.nodeSize - 2), -1));
  return tr;
}

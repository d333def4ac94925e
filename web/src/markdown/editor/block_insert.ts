// Running an entry of the insert catalogue in the editor.
import { type Node, type NodeType, type Schema } from '@milkdown/kit/prose/model';
import { NodeSelection, Selection, TextSelection, type EditorState, type Transaction } from '@milkdown/kit/prose/state';
import type { EditorView } from '@milkdown/kit/prose/view';
import { blockCommand, isAvailable, type Capability } from './block_catalogue.ts';
import { convertListRange, type ConvertibleType } from './block_conversion.ts';
import { buildLayout } from '../layout_columns.ts';
import { insertCallout, type CalloutKind } from './callouts.ts';
import { PERSISTENT_LAYOUT } from './persistent_layout_node.ts';

export type RichLinkKind = 'bookmark' | 'video' | 'audio' | 'file';

export interface TableSize {
  rows: number;
  columns: number;
}

export interface InsertOptions {
  capabilities: ReadonlySet<Capability>;
  openRichLink?(kind: RichLinkKind, at: number | null): boolean;
  tableSize?: TableSize;
  // A top-level boundary to insert a sized table at, instead of the caret's block.
  at?: number;
}

const RICH_LINKS = new Set<string>(['bookmark', 'video', 'audio', 'file']);
const KEEPS_LIST = new Set<string>(['bullet-list', 'ordered-list', 'task-list']);
const LIST_TARGET: Record<string, ConvertibleType> = { 'bullet-list': 'bullet', 'ordered-list': 'ordered', 'task-list': 'todo' };

export const clampTableSide = (value: number): number => Math.min(9, Math.max(1, Math.round(Number.isFinite(value) ? value : 3)));

// The top-level list holding the caret: its position and the item's list type.
function topLevelList(state: EditorState): { pos: number; node: Node } | null {
  const { $from } = state.selection;
  if ($from.depth < 2) return null;
  const top = $from.node(1);
  return top.type.name === 'bullet_list' || top.type.name === 'ordered_list' ? { pos: $from.before(1), node: top } : null;
}

function apply(view: EditorView, tr: Transaction | null): boolean {
  if (!tr) return false;
  view.dispatch(tr);
  return true;
}

// Empties the caret's textblock (the slash query) and, unless the entry makes a list, takes a
// top-level list item's paragraph out of its list.
function prepare(view: EditorView, id: string): void {
  const { $from } = view.state.selection;
  if ($from.parent.isTextblock && $from.parent.content.size > 0) view.dispatch(view.state.tr.delete($from.start(), $from.end()));
  const list = topLevelList(view.state);
  if (!list || KEEPS_LIST.has(id)) return;
  const at = view.state.selection.from;
  const tr = convertListRange(view.state, list.pos, at, at, 'text', true);
  if (!tr) return;
  const paragraph = tr.selection.$from;
  view.dispatch(tr.setSelection(TextSelection.create(tr.doc, paragraph.end())));
}

// An empty textblock deeper than the top level gives way to an empty paragraph after its
// top-level block; the emptied ancestors go with it.
function leaveNesting(view: EditorView): void {
  const { $from } = view.state.selection;
  if ($from.depth < 2 || !$from.parent.isTextblock || $from.parent.content.size > 0) return;
  let depth = $from.depth;
  while (depth > 1 && $from.node(depth - 1).childCount === 1) depth -= 1;
  const after = $from.after(1);
  const tr = view.state.tr.insert(after, view.state.schema.nodes.paragraph!.create());
  const removeFrom = tr.mapping.map($from.before(depth));
  const removeTo = tr.mapping.map($from.after(depth));
  tr.delete(removeFrom, removeTo);
  const paragraph = tr.mapping.map(after + 1, -1);
  view.dispatch(tr.setSelection(TextSelection.near(tr.doc.resolve(Math.min(paragraph, tr.doc.content.size)))));
}

// Replaces the caret's textblock by `nodes`; the caret goes to the first place inside them that
// takes text, or selects `selectNode` as a node.
function replaceTextblock(state: EditorState, nodes: Node[], selectNode = false): Transaction | null {
  const { $from } = state.selection;
  if ($from.depth < 1 || !$from.parent.isTextblock) return null;
  const start = $from.before();
  const tr = state.tr.replaceWith(start, $from.after(), nodes);
  if (selectNode) return tr.setSelection(NodeSelection.create(tr.doc, start)).scrollIntoView();
  return tr.setSelection(Selection.near(tr.doc.resolve(start + 1))).scrollIntoView();
}

export function emptyTable(schema: Schema, size: TableSize = { rows: 3, columns: 3 }): Node {
  const { nodes } = schema;
  const cell = (type: NodeType) => type.createAndFill({ alignment: null })!;
  const row = (type: NodeType, cellType: NodeType) => type.create(null, Array.from({ length: clampTableSide(size.columns) }, () => cell(cellType)));
  const rows = [row(nodes.table_header_row!, nodes.table_header!)];
  for (let index = 1; index < clampTableSide(size.rows); index++) rows.push(row(nodes.table_row!, nodes.table_cell!));
  return nodes.table!.create(null, rows);
}

// A sized table at a top-level boundary, or in place of the caret's emptied textblock.
function insertTable(state: EditorState, size: TableSize | undefined, at: number | undefined): Transaction | null {
  const table = emptyTable(state.schema, size);
  if (at === undefined) return replaceTextblock(state, [table]);
  if (at < 0 || at > state.doc.content.size || state.doc.resolve(at).depth !== 0) return null;
  const tr = state.tr.insert(at, table);
  return tr.setSelection(Selection.near(tr.doc.resolve(at + 1))).scrollIntoView();
}

// Two columns of empty blocks, then an empty paragraph for the caret (the next block when it
// already is one). Only a top-level textblock or a top-level boundary takes it.
function insertColumns(state: EditorState, at: number | undefined): Transaction | null {
  const type = state.schema.nodes[PERSISTENT_LAYOUT];
  const model = buildLayout([[], []]);
  if (!type || !model) return null;
  const { $from } = state.selection;
  if (at === undefined && ($from.depth !== 1 || !$from.parent.isTextblock)) return null;
  if (at !== undefined && (at < 0 || at > state.doc.content.size || state.doc.resolve(at).depth !== 0)) return null;
  const from = at ?? $from.before();
  const to = at ?? $from.after();
  const next = state.doc.resolve(to).nodeAfter;
  const reuse = next?.type.name === 'paragraph' && next.content.size === 0;
  const layout = type.create({ model });
  const tr = state.tr.replaceWith(from, to, reuse ? [layout] : [layout, state.schema.nodes.paragraph!.create()]);
  return tr.setSelection(Selection.near(tr.doc.resolve(from + layout.nodeSize + 1))).scrollIntoView();
}

function listItems(state: EditorState, id: string): Node {
  const { nodes } = state.schema;
  const attrs = id === 'task-list' ? { checked: false } : id === 'ordered-list' ? { listType: 'ordered' } : {};
  const item = nodes.list_item!.create(attrs, nodes.paragraph!.create());
  return (id === 'ordered-list' ? nodes.ordered_list! : nodes.bullet_list!).create(null, item);
}

// A list entry with the caret in a top-level list: the item changes type (between bullets and
// to-dos only its box), anywhere else the block becomes a list.
function insertList(view: EditorView, id: string): boolean {
  const list = topLevelList(view.state);
  if (!list) return apply(view, replaceTextblock(view.state, [listItems(view.state, id)]));
  const target = LIST_TARGET[id]!;
  const { $from } = view.state.selection;
  let itemDepth = $from.depth;
  while (itemDepth > 0 && $from.node(itemDepth).type.name !== 'list_item') itemDepth -= 1;
  const itemIsTask = $from.node(itemDepth).attrs.checked != null;
  const itemType = list.node.type.name === 'ordered_list' ? 'ordered' : itemIsTask ? 'todo' : 'bullet';
  if (itemType === target) return true;
  if (list.node.type.name === 'bullet_list' && target !== 'ordered') {
    const item = $from.before(itemDepth);
    return apply(view, view.state.tr.setNodeAttribute(item, 'checked', target === 'todo' ? false : null));
  }
  const at = view.state.selection.from;
  return apply(view, convertListRange(view.state, list.pos, at, at, target, true));
}

function runEntry(view: EditorView, id: string, options: InsertOptions): boolean {
  const { state } = view;
  const { nodes } = state.schema;
  if (id.startsWith('callout-')) {
    leaveNesting(view);
    return apply(view, insertCallout(view.state, id.slice('callout-'.length) as CalloutKind));
  }
  if (id in LIST_TARGET) return insertList(view, id);
  switch (id) {
    case 'table':
      return apply(view, insertTable(state, options.tableSize, options.at));
    case 'columns':
      return apply(view, insertColumns(state, options.at));
    case 'text':
      return apply(view, replaceTextblock(state, [nodes.paragraph!.create()]));
    case 'code':
      return apply(view, replaceTextblock(state, [nodes.code_block!.create()]));
    case 'math':
      return apply(view, replaceTextblock(state, [nodes.code_block!.create({ language: 'LaTeX' })]));
    case 'quote':
      return apply(view, replaceTextblock(state, [nodes.blockquote!.create(null, nodes.paragraph!.create())]));
    case 'divider': {
      const { $from } = state.selection;
      const next = $from.depth >= 1 ? state.doc.resolve($from.after()).nodeAfter : null;
      const paragraph = next?.type.name === 'paragraph' ? [] : [nodes.paragraph!.create()];
      return apply(view, replaceTextblock(state, [nodes.hr!.create(), ...paragraph]));
    }
    case 'image': {
      const image = nodes['image-block'];
      if (!image) return false;
      return apply(view, replaceTextblock(state, [image.create()], true));
    }
    default: {
      const level = /^h([1-6])$/.exec(id);
      if (level) return apply(view, replaceTextblock(state, [nodes.heading!.create({ level: Number(level[1]) })]));
      return false;
    }
  }
}

// Runs catalogue entry `id`; answers whether the document took it. Unknown or unavailable
// entries, and block kinds this editor has no node for, do nothing.
export function insertBlock(view: EditorView, id: string, options: InsertOptions): boolean {
  const command = blockCommand(id);
  if (!command || !isAvailable(command, options.capabilities)) return false;
  if (options.at === undefined) prepare(view, id);
  if (RICH_LINKS.has(id)) return options.openRichLink?.(id as RichLinkKind, options.at ?? null) ?? false;
  return runEntry(view, id, options);
}

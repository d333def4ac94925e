// Layout edits in the editor document: model edits on a layout node, removing the columns, and
// image rows. Each checks its target again and answers null when it no longer holds.
import { DOMParser, type Node, type Schema } from '@milkdown/kit/prose/model';
import { NodeSelection, Selection, type EditorState, type Transaction } from '@milkdown/kit/prose/state';
import { parseHtmlFragment } from '../html_fragment.ts';
import { isValidLayoutModel, layoutBlocks, type LayoutBlock, type LayoutModel } from '../layout_columns.ts';
import { growImageRow, imageLayoutBlock, imageRow, isImageRow, layoutImageOf, MAX_IMAGE_ROW, type LayoutImage } from '../layout_images.ts';
import { PERSISTENT_LAYOUT } from './persistent_layout_node.ts';

export interface NodeTarget {
  pos: number;
  nodeSize: number;
}

const IMAGE_BLOCK = 'image-block';

export function layoutModelAt(state: EditorState, target: NodeTarget): LayoutModel | null {
  const node = state.doc.nodeAt(target.pos);
  if (!node || node.type.name !== PERSISTENT_LAYOUT || node.nodeSize !== target.nodeSize) return null;
  return isValidLayoutModel(node.attrs.model) ? node.attrs.model : null;
}

// Applies a model edit (column count, widths, rotation); the layout stays node-selected.
export function editLayout(state: EditorState, target: NodeTarget, edit: (model: LayoutModel) => LayoutModel | null): Transaction | null {
  const model = layoutModelAt(state, target);
  const next = model ? edit(model) : null;
  if (!next || !isValidLayoutModel(next)) return null;
  const tr = state.tr.setNodeAttribute(target.pos, 'model', next);
  return tr.setSelection(NodeSelection.create(tr.doc, target.pos));
}

const imageOfNode = (node: Node | null | undefined): LayoutImage | null =>
  node?.type.name === IMAGE_BLOCK ? { src: String(node.attrs.src ?? ''), caption: String(node.attrs.caption ?? ''), ratio: Number(node.attrs.ratio ?? 1) } : null;

function editorNodes(schema: Schema, block: LayoutBlock): Node[] {
  const image = layoutImageOf(block);
  const imageType = schema.nodes[IMAGE_BLOCK];
  if (image && imageType) return [imageType.create(image)];
  const holder = document.createElement('div');
  holder.append(parseHtmlFragment(block.html));
  const parsed = DOMParser.fromSchema(schema).parse(holder, { preserveWhitespace: true });
  const nodes: Node[] = [];
  parsed.forEach((node) => nodes.push(node));
  return nodes;
}

// The layout's blocks in reading order take its place.
export function linearizeLayout(state: EditorState, target: NodeTarget): Transaction | null {
  const model = layoutModelAt(state, target);
  if (!model) return null;
  try {
    const nodes = layoutBlocks(model).flatMap((block) => editorNodes(state.schema, block));
    if (nodes.length === 0) nodes.push(state.schema.nodes.paragraph!.create());
    const tr = state.tr.replaceWith(target.pos, target.pos + target.nodeSize, nodes);
    return tr.setSelection(Selection.near(tr.doc.resolve(target.pos))).scrollIntoView();
  } catch {
    return null;
  }
}

function layoutNode(state: EditorState, model: LayoutModel | null): Node | null {
  const type = state.schema.nodes[PERSISTENT_LAYOUT];
  return type && model ? type.create({ model }) : null;
}

function replaceWithLayout(state: EditorState, from: number, to: number, layout: Node): Transaction {
  const tr = state.tr.replaceWith(from, to, layout);
  return tr.setSelection(NodeSelection.create(tr.doc, from)).scrollIntoView();
}

// The top-level blocks around `pos`: [start, node] pairs of the one before and the one after.
function neighbours(state: EditorState, pos: number): { before: { pos: number; node: Node } | null; after: { pos: number; node: Node } | null } | null {
  const $pos = state.doc.resolve(pos);
  if ($pos.depth !== 0) return null;
  const index = $pos.index();
  const before = index > 0 ? { pos: pos - state.doc.child(index - 1).nodeSize, node: state.doc.child(index - 1) } : null;
  const self = state.doc.maybeChild(index);
  const afterPos = self ? pos + self.nodeSize : pos;
  const after = self && index + 1 < state.doc.childCount ? { pos: afterPos, node: state.doc.child(index + 1) } : null;
  return { before, after };
}

// The image at `pos` forms a row with the image or image row before it, else after it.
export function joinImageRow(state: EditorState, pos: number): Transaction | null {
  const image = imageOfNode(state.doc.nodeAt(pos));
  const around = image ? neighbours(state, pos) : null;
  if (!image || !around || !imageLayoutBlock(image)) return null;
  const self = state.doc.nodeAt(pos)!;
  const tryWith = (other: { pos: number; node: Node } | null, side: 'before' | 'after'): Transaction | null | 'stop' => {
    if (!other) return null;
    const otherImage = imageOfNode(other.node);
    const from = side === 'before' ? other.pos : pos;
    const to = side === 'before' ? pos + self.nodeSize : other.pos + other.node.nodeSize;
    if (otherImage) {
      const layout = layoutNode(state, imageRow(side === 'before' ? [otherImage, image] : [image, otherImage]));
      return layout ? replaceWithLayout(state, from, to, layout) : 'stop';
    }
    const model = other.node.type.name === PERSISTENT_LAYOUT && isValidLayoutModel(other.node.attrs.model) ? (other.node.attrs.model as LayoutModel) : null;
    if (!model || !isImageRow(model) || model.columns.length >= MAX_IMAGE_ROW) return null;
    const layout = layoutNode(state, growImageRow(model, image, side === 'before' ? 'last' : 'first'));
    return layout ? replaceWithLayout(state, from, to, layout) : null;
  };
  const before = tryWith(around.before, 'before');
  if (before === 'stop') return null;
  if (before) return before;
  const after = tryWith(around.after, 'after');
  return after === 'stop' ? null : after;
}

// Two or three consecutive top-level image blocks side by side, one per column.
export function placeImagesInRow(state: EditorState, indexes: readonly number[]): Transaction | null {
  const sorted = [...new Set(indexes)].sort((a, b) => a - b);
  if (sorted.length !== indexes.length || sorted.length < 2 || sorted.length > MAX_IMAGE_ROW) return null;
  if (sorted.some((index, offset) => index !== sorted[0]! + offset || index >= state.doc.childCount)) return null;
  const images = sorted.map((index) => imageOfNode(state.doc.child(index)));
  if (images.some((image) => image === null || !imageLayoutBlock(image))) return null;
  const layout = layoutNode(state, imageRow(images as LayoutImage[]));
  if (!layout) return null;
  let from = 0;
  for (let index = 0; index < sorted[0]!; index += 1) from += state.doc.child(index).nodeSize;
  const to = from + sorted.reduce((size, index) => size + state.doc.child(index).nodeSize, 0);
  const tr = state.tr.replaceWith(from, to, layout);
  const next = tr.doc.nodeAt(from + layout.nodeSize);
  if (next?.isTextblock) return tr.setSelection(Selection.near(tr.doc.resolve(from + layout.nodeSize + 1))).scrollIntoView();
  return tr.setSelection(NodeSelection.create(tr.doc, from)).scrollIntoView();
}

// Left, centre and right alignment of the top-level paragraphs the selection touches.
import type { Node } from '@milkdown/kit/prose/model';
import type { EditorState, Transaction } from '@milkdown/kit/prose/state';
import { ALIGNED_PARAGRAPH } from './aligned_paragraph_node.ts';

export type AlignmentValue = 'left' | 'center' | 'right';
export type AlignmentCommand = AlignmentValue | 'increase-indent' | 'decrease-indent';

export interface AlignmentState {
  value: AlignmentValue | 'mixed';
  enabled: boolean;
  // Markdown has no indentation to offer.
  canIndent: false;
  canOutdent: false;
}

interface Touched {
  node: Node;
  pos: number;
}

function touchedBlocks(state: EditorState): Touched[] {
  const { from, to } = state.selection;
  const found: Touched[] = [];
  state.doc.forEach((node, pos) => {
    if (pos + node.nodeSize > from && pos < to) found.push({ node, pos });
  });
  return found;
}

const alignable = (node: Node) => node.type.name === 'paragraph' || node.type.name === ALIGNED_PARAGRAPH;
const alignmentOf = (node: Node): AlignmentValue => (node.type.name === ALIGNED_PARAGRAPH ? (node.attrs.align === 'right' ? 'right' : 'center') : 'left');

export function alignmentState(state: EditorState): AlignmentState {
  const fixed = { canIndent: false, canOutdent: false } as const;
  if (state.selection.empty) return { value: 'left', enabled: false, ...fixed };
  const blocks = touchedBlocks(state);
  const values = new Set(blocks.map(({ node }) => alignmentOf(node)));
  const value = values.size === 1 ? [...values][0]! : values.size === 0 ? 'left' : 'mixed';
  return { value, enabled: blocks.length > 0 && blocks.every(({ node }) => alignable(node)), ...fixed };
}

export function applyAlignment(state: EditorState, command: AlignmentCommand, composing = false): Transaction | null {
  if (composing || command === 'increase-indent' || command === 'decrease-indent') return null;
  if (!alignmentState(state).enabled) return null;
  const { paragraph } = state.schema.nodes;
  const aligned = state.schema.nodes[ALIGNED_PARAGRAPH]!;
  const tr = state.tr;
  for (const { node, pos } of touchedBlocks(state)) {
    if (alignmentOf(node) === command) continue;
    if (command === 'left') tr.setNodeMarkup(pos, paragraph, null);
    else tr.setNodeMarkup(pos, aligned, { align: command });
  }
  return tr.docChanged ? tr : null;
}

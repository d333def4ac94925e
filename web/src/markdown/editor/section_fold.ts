// View-only folding of the sections under top-level headings. The folded set lives in the
// plug-in state, never in the document, and fold actions never enter the undo history.
import type { Node } from '@milkdown/kit/prose/model';
import { Plugin, PluginKey, type EditorState, type Transaction } from '@milkdown/kit/prose/state';
import { Decoration, DecorationSet } from '@milkdown/kit/prose/view';

export type FoldAction = { type: 'toggle'; pos: number } | { type: 'unfold-all' } | { type: 'replace'; positions: number[] };

export const sectionFoldKey = new PluginKey<number[]>('tiru-section-fold');

export const headingLevel = (node: Node | null | undefined): number | null => (node?.type.name === 'heading' ? (node.attrs.level as number) : null);

// Top-level blocks of the section under the heading at `pos`: up to the next heading of its
// level or higher, or the end.
export function sectionBlocks(doc: Node, pos: number): { pos: number; node: Node }[] {
  const level = headingLevel(doc.nodeAt(pos));
  const blocks: { pos: number; node: Node }[] = [];
  if (level === null) return blocks;
  let inside = false;
  let stopped = false;
  doc.forEach((node, offset) => {
    if (stopped) return;
    if (offset === pos) return void (inside = true);
    if (!inside) return;
    const other = headingLevel(node);
    if (other !== null && other <= level) return void (stopped = true);
    blocks.push({ pos: offset, node });
  });
  return blocks;
}

const isTopLevelHeading = (doc: Node, pos: number) => {
  const $pos = doc.resolve(pos);
  return $pos.depth === 0 && headingLevel(doc.nodeAt(pos)) !== null;
};

function applyAction(folded: number[], action: FoldAction, doc: Node): number[] {
  if (action.type === 'unfold-all') return [];
  if (action.type === 'replace') return action.positions.filter((pos) => isTopLevelHeading(doc, pos));
  if (folded.includes(action.pos)) return folded.filter((pos) => pos !== action.pos);
  return isTopLevelHeading(doc, action.pos) ? [...folded, action.pos].sort((a, b) => a - b) : folded;
}

// A folded heading stays folded while it survives the change as a heading.
function mapFolded(folded: number[], tr: Transaction): number[] {
  return folded.flatMap((pos) => {
    const mapped = tr.mapping.mapResult(pos, 1);
    return !mapped.deleted && isTopLevelHeading(tr.doc, mapped.pos) ? [mapped.pos] : [];
  });
}

export function foldTransaction(state: EditorState, action: FoldAction): Transaction {
  return state.tr.setMeta(sectionFoldKey, action).setMeta('addToHistory', false);
}

export const foldedHeadings = (state: EditorState): number[] => sectionFoldKey.getState(state) ?? [];

const isFind = (event: KeyboardEvent) => (event.ctrlKey || event.metaKey) && !event.shiftKey && !event.altKey && event.key.toLowerCase() === 'f';

export function sectionFoldPlugin(): Plugin<number[]> {
  return new Plugin<number[]>({
    key: sectionFoldKey,
    state: {
      init: () => [],
      apply(tr, folded) {
        const action = tr.getMeta(sectionFoldKey) as FoldAction | undefined;
        const mapped = tr.docChanged ? mapFolded(folded, tr) : folded;
        return action ? applyAction(mapped, action, tr.doc) : mapped;
      },
    },
    props: {
      decorations(state) {
        const decorations = foldedHeadings(state).flatMap((heading) =>
          sectionBlocks(state.doc, heading).map(({ pos, node }) =>
            Decoration.node(pos, pos + node.nodeSize, { class: 'tiru-section-fold-hidden', 'data-tiru-folded-under': String(heading), 'aria-hidden': 'true' }),
          ),
        );
        return DecorationSet.create(state.doc, decorations);
      },
      // Find shows every section before it opens.
      handleKeyDown(view, event) {
        if (isFind(event) && foldedHeadings(view.state).length > 0) view.dispatch(foldTransaction(view.state, { type: 'unfold-all' }));
        return false;
      },
    },
  });
}

// The selected GFM cell's marks, as a node decoration: the editor draws its cells itself, so
// attributes set on them by hand would be drawn away again.
import { Plugin, PluginKey, type EditorState } from '@milkdown/kit/prose/state';
import { Decoration, DecorationSet, type EditorView } from '@milkdown/kit/prose/view';
import { CELL_SELECTED } from './advanced_table_selection';

interface Marked {
  pos: number;
  label: string;
}

const key = new PluginKey<Marked | null>('tiru-table-cell-marks');

export function tableCellMarksPlugin(): Plugin<Marked | null> {
  return new Plugin<Marked | null>({
    key,
    state: {
      init: () => null,
      apply: (tr, value) => {
        const meta = tr.getMeta(key) as Marked | null | undefined;
        if (meta !== undefined) return meta;
        return value && !tr.docChanged ? value : null;
      },
    },
    props: {
      decorations(state: EditorState) {
        const marked = key.getState(state);
        const node = marked ? state.doc.nodeAt(marked.pos) : null;
        if (!marked || !node) return null;
        const attrs = { class: CELL_SELECTED, 'aria-current': 'true', 'aria-label': marked.label };
        return DecorationSet.create(state.doc, [Decoration.node(marked.pos, marked.pos + node.nodeSize, attrs)]);
      },
    },
  });
}

// The position of the table cell that holds a DOM element, or null.
export function cellPosition(view: EditorView, cell: Element): number | null {
  try {
    const $pos = view.state.doc.resolve(view.posAtDOM(cell, 0));
    for (let depth = $pos.depth; depth > 0; depth -= 1) {
      const name = $pos.node(depth).type.name;
      if (name === 'table_cell' || name === 'table_header') return $pos.before(depth);
    }
  } catch {
    return null;
  }
  return null;
}

export function markTableCell(view: EditorView, pos: number | null, label = ''): void {
  const current = key.getState(view.state);
  // Cleared already, as every change of the document does.
  if (current === undefined || (pos === null && current === null)) return;
  view.dispatch(view.state.tr.setMeta(key, pos === null ? null : { pos, label }));
}

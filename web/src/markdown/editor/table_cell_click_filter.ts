// A click into a table cell places a caret: a transaction that only selects a cell's
// paragraph as a node is refused.
import { NodeSelection, Plugin } from '@milkdown/kit/prose/state';

const CELLS = new Set(['table_cell', 'table_header']);

export function tableCellClickFilter(): Plugin {
  return new Plugin({
    filterTransaction(tr) {
      if (tr.docChanged || !tr.selectionSet || !(tr.selection instanceof NodeSelection)) return true;
      const { node, $from } = tr.selection;
      return !(node.isTextblock && CELLS.has($from.parent.type.name));
    },
  });
}

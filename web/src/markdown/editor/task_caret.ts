// Turning a list item into a task item (or back) redraws the item, and the browser would
// drop the caret at the item's start: for two frames the caret is held where it was.
import { Plugin, PluginKey, TextSelection, type EditorState } from '@milkdown/kit/prose/state';
import type { EditorView } from '@milkdown/kit/prose/view';

export const taskCaretKey = new PluginKey('tiru-task-caret');

// Whether the list item around the caret is a task item; null outside list items.
function caretTaskState(state: EditorState): boolean | null {
  const { $from } = state.selection;
  for (let depth = $from.depth; depth > 0; depth -= 1) {
    const node = $from.node(depth);
    if (node.type.name === 'list_item') return node.attrs.checked !== null && node.attrs.checked !== undefined;
  }
  return null;
}

function putBack(view: EditorView, position: number): void {
  if (view.isDestroyed || position > view.state.doc.content.size) return;
  const { selection } = view.state;
  if (!selection.empty || selection.head !== position) {
    view.dispatch(view.state.tr.setSelection(TextSelection.create(view.state.doc, position)).setMeta(taskCaretKey, true));
    return;
  }
  const { node, offset } = view.domAtPos(position);
  const domSelection = view.dom.ownerDocument.getSelection();
  if (domSelection && (domSelection.anchorNode !== node || domSelection.anchorOffset !== offset)) domSelection.collapse(node, offset);
}

export function taskCaretPlugin(): Plugin {
  let held: number | null = null;
  let generation = 0;
  return new Plugin({
    key: taskCaretKey,
    filterTransaction(tr) {
      if (held === null || tr.docChanged || !tr.selectionSet || tr.getMeta(taskCaretKey)) return true;
      return tr.selection.empty && tr.selection.head === held;
    },
    view: () => ({
      update(view, previous) {
        if (view.state.doc === previous.doc) return;
        const before = caretTaskState(previous);
        const after = caretTaskState(view.state);
        const toggled = before !== null && after !== null && before !== after;
        if (!toggled) {
          if (held !== null) held = view.state.selection.head;
          return;
        }
        if (!view.state.selection.empty) return;
        held = view.state.selection.head;
        const mine = ++generation;
        const restore = () => mine === generation && held !== null && putBack(view, held);
        queueMicrotask(() => {
          restore();
          queueMicrotask(restore);
        });
        requestAnimationFrame(() => {
          restore();
          requestAnimationFrame(() => {
            restore();
            if (mine === generation) held = null;
          });
        });
      },
    }),
  });
}

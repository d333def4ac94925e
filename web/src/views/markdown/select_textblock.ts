// Cmd/Ctrl+A first selects the text of the caret's textblock; pressed again, the editor's own
// select-all takes the whole document.
import { Plugin, TextSelection, type EditorState } from '@milkdown/kit/prose/state';
import { blockSelectionOf } from './block_selection';

export interface SelectAllFacts {
  key: string;
  primary: boolean;
  shiftKey: boolean;
  altKey: boolean;
  composing: boolean;
}

// The textblock's range to select, or null when select-all should run instead.
export function selectTextblockShortcut(state: EditorState, facts: SelectAllFacts): { from: number; to: number } | null {
  if (facts.key.toLowerCase() !== 'a' || !facts.primary || facts.shiftKey || facts.altKey || facts.composing) return null;
  if (blockSelectionOf(state).indices.size > 0) return null;
  if (!(state.selection instanceof TextSelection)) return null;
  const { $from, $to } = state.selection;
  if (!$from.sameParent($to) || !$from.parent.isTextblock || $from.parent.content.size === 0) return null;
  const from = $from.start();
  const to = $from.end();
  return state.selection.from === from && state.selection.to === to ? null : { from, to };
}

export function selectTextblockPlugin(): Plugin {
  return new Plugin({
    props: {
      handleKeyDown(view, event) {
        const range = selectTextblockShortcut(view.state, {
          key: event.key, primary: event.ctrlKey || event.metaKey, shiftKey: event.shiftKey, altKey: event.altKey, composing: view.composing || event.isComposing,
        });
        if (!range) return false;
        view.dispatch(view.state.tr.setSelection(TextSelection.create(view.state.doc, range.from, range.to)));
        return true;
      },
    },
  });
}

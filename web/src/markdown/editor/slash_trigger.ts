// When typing "/" opens the insert menu: an empty caret at the end of a textblock holding only
// optional white space, "/" and the query; never in a new document's title, code or a table.
import type { EditorState } from '@milkdown/kit/prose/state';

const SLASH_TEXT = /^\s*\/(.*)$/s;
const BLOCKED_ANCESTORS = new Set(['code_block', 'table']);

// The query typed after the slash, or null when the menu should not be open.
export function slashQuery(state: EditorState, newDocument: boolean): string | null {
  const { selection } = state;
  if (!selection.empty) return null;
  const { $from } = selection;
  if (!$from.parent.isTextblock || $from.parentOffset !== $from.parent.content.size) return null;
  if (newDocument && $from.depth >= 1 && $from.index(0) === 0) return null;
  for (let depth = $from.depth; depth > 0; depth -= 1) if (BLOCKED_ANCESTORS.has($from.node(depth).type.name)) return null;
  const match = SLASH_TEXT.exec($from.parent.textContent);
  return match ? match[1]! : null;
}

export const startsWithSlash = (state: EditorState): boolean => /^\s*\//.test(state.selection.$from.parent.textContent);

// A paste into the page title keeps only its first line there: what follows the first line
// break of the pasted text goes into a paragraph after the title, with the caret.
import type { Node } from '@milkdown/kit/prose/model';
import { TextSelection, type EditorState, type Transaction } from '@milkdown/kit/prose/state';
import type { EditorView } from '@milkdown/kit/prose/view';
import { pageTitle } from './page_title.ts';

// Where the paste began, when the whole selection is inside the title.
function pasteStartInTitle(state: EditorState): number | null {
  const title = pageTitle(state.doc);
  const { $from, $to } = state.selection;
  if (!title || $from.depth !== 1 || $to.depth !== 1 || $from.index(0) !== title.index || $to.index(0) !== title.index) return null;
  return $from.pos;
}

// The first line break at or after `from` inside the title: a hard break, or a line feed a
// plain-text paste left in the title's text.
function firstBreak(title: Node, titlePos: number, from: number): { pos: number; size: number } | null {
  let found: { pos: number; size: number } | null = null;
  title.forEach((child, offset) => {
    const pos = titlePos + 1 + offset;
    if (found || pos + child.nodeSize <= from) return;
    if (child.type.name === 'hardbreak') found = { pos, size: child.nodeSize };
    else if (child.isText) {
      const index = child.text!.indexOf('\n', Math.max(0, from - pos));
      if (index >= 0) found = { pos: pos + index, size: 1 };
    }
  });
  return found;
}

// After a paste that began at `from` inside the title: the split, or null to leave it.
export function splitPastedTitle(state: EditorState, from: number): Transaction | null {
  const title = pageTitle(state.doc);
  if (!title) return null;
  const cut = firstBreak(state.doc.child(title.index), title.pos, from);
  if (!cut || state.doc.textBetween(from, cut.pos).trim() === '') return null;
  const tr = state.tr.delete(cut.pos, cut.pos + cut.size).split(cut.pos, 1, [{ type: state.schema.nodes.paragraph! }]);
  const caret = Math.max(tr.mapping.map(state.selection.head), cut.pos + 2);
  return tr.setSelection(TextSelection.create(tr.doc, caret)).scrollIntoView();
}

// The paste rule's share of the page title plug-in: the paste event, seen before any paste
// handler, notes where a paste into the title begins; the change the paste makes is then split.
export function titlePasteRule() {
  let pending: number | null = null;
  return {
    paste(view: EditorView, event: ClipboardEvent): boolean {
      const files = event.clipboardData?.files.length ?? 0;
      pending = files === 0 && !view.composing ? pasteStartInTitle(view.state) : null;
      // The paste is handled within this event; nothing later is one.
      if (pending !== null) setTimeout(() => (pending = null), 0);
      return false;
    },
    appendTransaction(transactions: readonly Transaction[], _before: EditorState, after: EditorState): Transaction | null {
      if (pending === null || !transactions.some((tr) => tr.docChanged)) return null;
      const start = pending;
      pending = null;
      return splitPastedTitle(after, start);
    },
  };
}

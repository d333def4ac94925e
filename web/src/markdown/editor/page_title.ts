// The page title: the first top-level level-1 heading, wherever it stands.
import type { Node } from '@milkdown/kit/prose/model';
import { TextSelection, type EditorState, type Transaction } from '@milkdown/kit/prose/state';

export interface PageTitle {
  // Position before the heading.
  pos: number;
  index: number;
  size: number;
  text: string;
  empty: boolean;
}

const isTitle = (block: Node) => block.type.name === 'heading' && block.attrs.level === 1;

export function pageTitle(document: Node): PageTitle | null {
  let found: PageTitle | null = null;
  document.forEach((block, offset, index) => {
    if (found || !isTitle(block)) return;
    found = { pos: offset, index, size: block.nodeSize, text: block.textContent, empty: block.textContent.trim() === '' };
  });
  return found;
}

// Replaces the title's text, or puts an empty-titled heading at the top; the caret ends the title.
export function setPageTitle(state: EditorState, text: string): Transaction {
  const { schema } = state;
  const content = text === '' ? undefined : schema.text(text);
  const title = pageTitle(state.doc);
  const tr = state.tr;
  if (title) tr.replaceWith(title.pos + 1, title.pos + title.size - 1, content ?? []);
  else tr.insert(0, schema.nodes.heading!.create({ level: 1 }, content));
  const start = title ? title.pos : 0;
  return tr.setSelection(TextSelection.create(tr.doc, start + 1 + text.length)).scrollIntoView();
}

export type TitleKeyDecision = 'none' | 'clear-page' | 'enter-body' | 'keep-title' | 'focus-body-start' | 'focus-title-end';

export interface TitleKeyFacts {
  hasTitle: boolean;
  key: string;
  // Command, Control or Alt held.
  modified: boolean;
  blocksSelected: boolean;
  collapsed: boolean;
  wholeDocument: boolean;
  titleIndex: number;
  bodyIndex: number;
  bodyStartsWithTextblock: boolean;
  caretIndex: number;
  caretOffset: number;
  caretBlockSize: number;
}

export function titleKeyDecision(facts: TitleKeyFacts): TitleKeyDecision {
  const { key } = facts;
  if (!facts.hasTitle || facts.modified || facts.blocksSelected) return 'none';
  const deleting = key === 'Backspace' || key === 'Delete';
  if (deleting && facts.wholeDocument) return 'clear-page';
  if (!facts.collapsed) return 'none';
  const inTitle = facts.caretIndex === facts.titleIndex;
  const atStart = facts.caretOffset === 0;
  const atEnd = facts.caretOffset === facts.caretBlockSize;
  if (key === 'Enter' && inTitle) return 'enter-body';
  if (key === 'Backspace' && inTitle && atStart) return 'keep-title';
  if (key === 'Delete' && inTitle && atEnd && facts.bodyStartsWithTextblock) return 'focus-body-start';
  if (key === 'Backspace' && facts.caretIndex === facts.bodyIndex && atStart && facts.bodyStartsWithTextblock) return 'focus-title-end';
  return 'none';
}

export const selectsWholeDocument = ({ doc, selection }: EditorState): boolean =>
  !selection.empty && selection.from <= 1 && selection.to >= doc.content.size - 1;

// The facts of a key press in `state`.
export function titleKeyFacts(state: EditorState, event: Pick<KeyboardEvent, 'key' | 'metaKey' | 'ctrlKey' | 'altKey'>, blocksSelected: boolean): TitleKeyFacts {
  const { doc, selection } = state;
  const title = pageTitle(doc);
  const bodyIndex = title ? title.index + 1 : -1;
  const body = bodyIndex >= 0 && bodyIndex < doc.childCount ? doc.child(bodyIndex) : null;
  const $from = selection.$from;
  const caretIndex = $from.depth > 0 ? $from.index(0) : -1;
  return {
    hasTitle: title !== null,
    key: event.key,
    modified: event.metaKey || event.ctrlKey || event.altKey,
    blocksSelected,
    collapsed: selection.empty,
    wholeDocument: selectsWholeDocument(state),
    titleIndex: title?.index ?? -1,
    bodyIndex,
    bodyStartsWithTextblock: body?.isTextblock ?? false,
    caretIndex,
    caretOffset: $from.parent.isTextblock ? $from.parentOffset : -1,
    caretBlockSize: $from.parent.content.size,
  };
}

// The document a cleared page becomes: an empty title and an empty paragraph.
export function emptyPage(state: EditorState): Transaction {
  const { schema } = state;
  const tr = state.tr.replaceWith(0, state.doc.content.size, [schema.nodes.heading!.create({ level: 1 }), schema.nodes.paragraph!.create()]);
  return tr.setSelection(TextSelection.create(tr.doc, 1)).scrollIntoView();
}

// Carries out a decision: a transaction, `true` when the key is only swallowed, null when the
// editor's own handling goes on.
export function applyTitleKey(state: EditorState, decision: TitleKeyDecision): Transaction | true | null {
  const title = pageTitle(state.doc);
  if (decision === 'none' || !title) return decision === 'clear-page' ? emptyPage(state) : null;
  const bodyStart = title.pos + title.size;
  const body = state.doc.nodeAt(bodyStart);
  switch (decision) {
    case 'clear-page':
      return emptyPage(state);
    case 'keep-title':
      return true;
    case 'enter-body': {
      const tr = state.tr;
      if (!body?.isTextblock) tr.insert(bodyStart, state.schema.nodes.paragraph!.create());
      return tr.setSelection(TextSelection.create(tr.doc, bodyStart + 1)).scrollIntoView();
    }
    case 'focus-body-start':
      return state.tr.setSelection(TextSelection.create(state.doc, bodyStart + 1)).scrollIntoView();
    case 'focus-title-end':
      return state.tr.setSelection(TextSelection.create(state.doc, bodyStart - 1)).scrollIntoView();
  }
}

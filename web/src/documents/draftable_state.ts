import { TEXT_VIEW_KINDS } from './opened_document';
import type { ShellState } from './shell_state';

export type DraftKind = 'new' | 'markdown' | 'text' | 'react' | 'html-source';

// What a recovery draft would protect now.
export interface DraftableState {
  identity: string;
  path: string | null;
  kind: DraftKind;
  baseContent: string;
  content: string;
  // The edit revision of the document's save state.
  revision: number;
}

// A file's draft identity: the kind, ":" and the path in NFC.
export function draftIdentity(kind: DraftKind, path: string): string {
  return `${kind}:${path.normalize('NFC')}`;
}

export function draftableState(state: ShellState, untitledDocumentId: string, revision: number): DraftableState | null {
  const { document } = state;
  if (!document) {
    if (!/\S/.test(state.editorText)) return null;
    return { identity: untitledDocumentId, path: null, kind: 'new', baseContent: '', content: state.editorText, revision };
  }
  if (TEXT_VIEW_KINDS.has(document.kind) && (state.textPending || state.editorText !== state.savedText)) {
    const kind = document.kind as DraftKind;
    return {
      identity: draftIdentity(kind, document.path),
      path: document.path,
      kind,
      baseContent: state.baseText,
      content: state.editorText,
      revision,
    };
  }
  if (document.kind === 'html' && state.htmlSource !== null && state.htmlSourceChanged) {
    return {
      identity: draftIdentity('html-source', document.path),
      path: document.path,
      kind: 'html-source',
      baseContent: state.baseText,
      content: state.htmlSource,
      revision,
    };
  }
  return null;
}

// Changes that are not in the file: a draftable state, or edits of a rendered view.
export function hasUnsavedChanges(state: ShellState, draftable: DraftableState | null): boolean {
  return draftable !== null || state.officeChanged || (state.htmlChanged && state.htmlSource === null);
}

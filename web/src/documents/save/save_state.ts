// Whether the open document's latest edits are only in the editor, protected as a local
// draft, being written, written, or failed: a pure reducer over events.

export type SavePhase = 'clean' | 'modified' | 'draft-protected' | 'saving' | 'saved' | 'failed';

export interface DocumentSaveState {
  documentId: string;
  phase: SavePhase;
  revision: number;
  operationId: number | null;
  savingRevision: number | null;
}

export type SaveStateEvent =
  | { type: 'switch-document'; documentId: string; phase?: SavePhase }
  | { type: 'reidentify-document'; documentId: string; nextDocumentId: string }
  | { type: 'restore-draft'; documentId: string }
  | { type: 'edit'; documentId: string }
  // An edit that brought the text back to what the file holds.
  | { type: 'edits-undone'; documentId: string }
  | { type: 'draft-protected'; documentId: string; revision: number }
  | { type: 'source-autosave-success'; documentId: string; revision: number }
  | { type: 'save-start'; documentId: string; operationId: number }
  | { type: 'save-cancel'; documentId: string; operationId: number; phase: SavePhase }
  | { type: 'save-success'; documentId: string; operationId: number; savedDocumentId?: string }
  | { type: 'save-failure'; documentId: string; operationId: number };

export function newSaveState(documentId: string, phase: SavePhase = 'clean'): DocumentSaveState {
  return { documentId, phase, revision: 0, operationId: null, savingRevision: null };
}

export function reduceSaveState(state: DocumentSaveState, event: SaveStateEvent): DocumentSaveState {
  if (event.type === 'switch-document') return newSaveState(event.documentId, event.phase);
  if (event.documentId !== state.documentId) return state;
  const sameOperation = 'operationId' in event && event.operationId === state.operationId;
  const done = { operationId: null, savingRevision: null };
  switch (event.type) {
    case 'reidentify-document':
      return { ...state, documentId: event.nextDocumentId };
    case 'restore-draft':
      return { ...state, phase: 'draft-protected', revision: state.revision + 1 };
    case 'edit':
      return { ...state, phase: state.phase === 'failed' ? 'failed' : 'modified', revision: state.revision + 1 };
    case 'edits-undone':
      return { ...state, phase: state.phase === 'saving' ? 'saving' : 'clean', revision: state.revision + 1 };
    case 'draft-protected':
      return event.revision === state.revision && state.phase === 'modified' ? { ...state, phase: 'draft-protected' } : state;
    case 'source-autosave-success':
      return event.revision === state.revision ? { ...state, phase: 'saved', ...done } : state;
    case 'save-start':
      return { ...state, phase: 'saving', operationId: event.operationId, savingRevision: state.revision };
    case 'save-cancel':
      return sameOperation ? { ...state, phase: event.phase, ...done } : state;
    case 'save-success':
      if (!sameOperation) return state;
      return {
        ...state,
        documentId: event.savedDocumentId ?? state.documentId,
        phase: state.revision === state.savingRevision ? 'saved' : 'modified',
        ...done,
      };
    case 'save-failure':
      return sameOperation ? { ...state, phase: 'failed', ...done } : state;
  }
}

export type DraftProtectionPhase = 'idle' | 'pending' | 'protected' | 'failed';

export type BadgeState = SavePhase | 'draft-pending' | 'draft-failed';

export function badgeState(phase: SavePhase, protection: DraftProtectionPhase): BadgeState {
  if (protection === 'pending') return 'draft-pending';
  if (protection === 'failed') return 'draft-failed';
  return phase;
}

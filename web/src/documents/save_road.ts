import type { DraftableState } from './draftable_state';
import type { FileKind } from './file_kind';

export type DraftFlushReason =
  | 'switch-document'
  | 'controlled-close'
  | 'manual-retry'
  | 'max-interval'
  | 'debounce'
  | 'blur'
  | 'visibility-hidden'
  | 'explicit-save'
  | 'source-autosave'
  | 'conflict-keep-local'
  | 'conflict-load-disk'
  | 'conflict-save-copy';

export interface TextDraft {
  baseContent: string;
  content: string;
}

// A new revision of a file is on screen, or a fresh untitled document.
export type DocumentSwitch =
  | { to: 'file'; documentId: string; path: string; kind: FileKind; phase: 'clean' | 'draft-protected'; readOnly: boolean }
  | { to: 'untitled' };

// A file that changed on disk while its edits were not saved.
export interface DiskConflict {
  documentId: string;
  path: string;
  kind: 'markdown' | 'text' | 'react' | 'html-source';
  diskText: string;
}

// What opening, new, close and quitting need of drafts, saving and conflicts.
export interface SaveRoad {
  // Protects the draftable state now; answers whether it is protected.
  flushDraft(reason: DraftFlushReason): Promise<boolean>;
  // Whether this draftable state is protected at its revision.
  isProtected(state: DraftableState): boolean;
  // The edit revision of the document on screen.
  editRevision(): number;
  // The document id of the untitled document ("new:" and its id).
  untitledDocumentId(): string;
  // The recovery draft kept under a draft identity, or null.
  loadTextDraft(identity: string): Promise<TextDraft | null>;
  deleteTextDraft(identity: string): Promise<void>;
  // Save state, draft protection, conflict bar and source auto-save start afresh.
  documentSwitched(change: DocumentSwitch): void;
  // The editor text changed.
  edited(): void;
  // The explicit save; answers whether the document is saved afterwards.
  save(): Promise<boolean>;
  raiseConflict(conflict: DiskConflict): void;
}

function untitledId(): string {
  const random = new Uint32Array(1);
  crypto.getRandomValues(random);
  return `${Date.now().toString(36)}-${random[0]!.toString(16).padStart(8, '0')}`;
}

// Until drafts and saving exist: nothing is protected or saved, edits are only counted,
// and a changed file under edits is left alone so the edits stay.
export function createInterimSaveRoad(): SaveRoad {
  let revision = 0;
  let untitled = `new:${untitledId()}`;
  return {
    flushDraft: async () => false,
    isProtected: () => false,
    editRevision: () => revision,
    untitledDocumentId: () => untitled,
    loadTextDraft: async () => null,
    deleteTextDraft: async () => undefined,
    documentSwitched(change) {
      revision = 0;
      if (change.to === 'untitled') untitled = `new:${untitledId()}`;
    },
    edited() {
      revision += 1;
    },
    save: async () => false,
    raiseConflict: () => undefined,
  };
}

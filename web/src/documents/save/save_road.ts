import type { DraftableState } from '../draftable_state';
import type { FileKind } from '../file_kind';
import type { OfficeDraftKind, ProtectedBinaryDraft } from './office_drafts';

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
  | 'conflict-save-copy'
  | 'save-copy';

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
  // The restored package kept for an Office file, or null.
  loadOfficeDraft(path: string, kind: OfficeDraftKind): Promise<ProtectedBinaryDraft | null>;
  // Save state, draft protection, conflict bar and source auto-save start afresh.
  documentSwitched(change: DocumentSwitch): void;
  // The explicit save; answers whether the document is saved afterwards.
  save(): Promise<boolean>;
  // The editor's Markdown written to another path, which becomes the open document; throws
  // when the write failed.
  saveMarkdownToPath(path: string): Promise<boolean>;
  // The HTML page written to another path, which becomes the open document.
  saveHtmlToPath(path: string, html: string): Promise<boolean>;
  raiseConflict(conflict: DiskConflict): void;
  // A file renamed or moved in the program: the open document's save state and every draft
  // and per-file choice of the file follow it to the new path.
  fileMoved(from: string, to: string): Promise<void>;
}

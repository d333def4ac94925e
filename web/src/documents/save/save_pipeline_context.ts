import type { SafeWriteTextResult } from '../../bridge/commands/records';
import type { DialogFilter } from '../../bridge/plugins';
import type { Lookup } from '../../i18n/translate';
import { copyHelps, saveFailureText } from '../failure_text';
import type { DraftStorage, TextDraftKind } from './drafts';
import type { DraftFlushReason } from './save_road';
import type { DocumentSaveState, DraftProtectionPhase, SaveStateEvent } from './save_state';
import type { DocumentStore } from '../document_store';
import type { Store } from '../store';
import type { RenderedHtmlSlot } from '../rendered_html';
import type { OfficeEditorSlot } from '../office_edits';

// The native calls the save road makes.
export interface SaveFiles {
  readTextFile(path: string): Promise<string>;
  writeTextFile(path: string, content: string): Promise<unknown>;
  safeWriteTextFile(path: string, content: string, expectedContent: string): Promise<SafeWriteTextResult>;
  // Writes only over exactly `expectedData`, keeping it as a snapshot first.
  safeWriteBinaryFile(path: string, data: Uint8Array, expectedData: Uint8Array): Promise<SafeWriteTextResult>;
  // Copies a picture into the asset folder beside `docPath`; answers its relative reference.
  copyMarkdownAsset(docPath: string, source: string): Promise<string>;
  // The system's save dialog; null when cancelled.
  chooseSavePath(defaultName: string, filters: DialogFilter[]): Promise<string | null>;
}

export type SourceAutoSavePhase = 'off' | 'idle' | 'saving' | 'saved' | 'warning' | 'paused' | 'failed';

// A file changed by another program while its edits were not saved.
export interface SaveConflict {
  documentId: string;
  path: string;
  kind: TextDraftKind;
  observedContent: string;
  observedFingerprint: string;
  draftRevision: number;
  conflictId: string;
  keptLocal: boolean;
}

// Lets one save overwrite exactly the disk version the user saw.
export interface OverwritePermission {
  conflictId: string;
  documentId: string;
  path: string;
  observedFingerprint: string;
  expectedContent: string;
  issuedDraftRevision: number;
}

// What the save road shows: save state, draft protection, conflict, auto-save and its notice.
export interface SaveRoadState {
  save: DocumentSaveState;
  protection: DraftProtectionPhase;
  conflict: SaveConflict | null;
  permission: OverwritePermission | null;
  autoSaveOn: boolean;
  autoSavePhase: SourceAutoSavePhase;
  // A failure of a save or a conflict action, shown above the document without hiding it.
  notice: string | null;
  // The notice of a failed write that a copy elsewhere gets round: it offers to save one.
  copyNotice: string | null;
  // An Office save is writing: the window takes no input meanwhile.
  busy: boolean;
}

// What the parts of the save road share.
export interface SaveCore {
  shell: DocumentStore;
  road: Store<SaveRoadState>;
  files: SaveFiles;
  drafts: DraftStorage;
  t: Lookup;
  log(...values: unknown[]): void;
  dispatch(event: SaveStateEvent): void;
  flushDraft(reason: DraftFlushReason): Promise<boolean>;
  // The conflict or the auto-save switch changed: auto-save looks again.
  rearmAutoSave(): void;
  // The rendered HTML view's edits.
  renderedHtml: RenderedHtmlSlot;
  // The mounted Office view's edits.
  office: OfficeEditorSlot;
  // A save of the document being edited wrote all its edits (usage statistics).
  edited?(kind: string): void;
}

// A failed write of the document at `path` as the notice, with the copy offered when it helps.
export function saveFailedNotice(t: Lookup, path: string, error: unknown): Pick<SaveRoadState, 'notice' | 'copyNotice'> {
  const notice = failureText(t, saveFailureText(path, error, t));
  return { notice, copyNotice: copyHelps(error) ? notice : null };
}

// "保存失败", a full-width colon and the detail.
export function failureText(t: Lookup, detail: string): string {
  return `${t('saveStateFailed')}：${detail}`;
}

import type { ProtectedBinaryDraft } from './save';
import type { OpenedDocument } from './opened_document';

// Why the window or the document is about to be left.
export type CloseAction = 'new' | 'close' | 'window' | 'open';

// A recovery draft that differs from the file, offered when the file opens.
export interface RecoveryOffer {
  draftContent: string;
  fileText: string;
}

// The main window's document area: what is open, its texts and modes, the message slot.
export interface ShellState {
  document: OpenedDocument | null;
  // The message slot: while it holds a text, the text replaces the view.
  message: string | null;
  // The file the message is about, when it is not the open document.
  messagePath: string | null;
  // A file whose opening has taken longer than a moment; it is shown as loading.
  opening: string | null;
  // What the editor shows and edits.
  editorText: string;
  // The editor holds edits it has not handed over yet: `editorText` is behind.
  textPending: boolean;
  // What the editor last had in common with the file; edits exist while the two differ.
  savedText: string;
  // The file content the edits start from.
  baseText: string;
  // A new document was started from the home screen.
  started: boolean;
  // Edit mode of Markdown and text documents.
  editing: boolean;
  officeEditing: boolean;
  officeChanged: boolean;
  // A restored Office package shown in place of the file until a save writes it.
  officeDraft: ProtectedBinaryDraft | null;
  // The package the Office view shows instead of the file: the draft's, kept after the
  // save wrote it so that the view is not opened again.
  officeSourceBytes: Uint8Array | null;
  htmlEditing: boolean;
  htmlChanged: boolean;
  // HTML source mode: the source text, or null when off.
  htmlSource: string | null;
  htmlSourceChanged: boolean;
  // Edited source handed back to the rendered HTML view, and how often that happened.
  htmlSourceOverride: string | null;
  htmlHandBacks: number;
  reactSourceMode: boolean;
  zoom: number;
  // The edit revision that source auto-save last wrote to the file.
  autoSavedRevision: number | null;
  recoveryOffer: RecoveryOffer | null;
  // The close-protection decision on screen.
  decision: CloseAction | null;
}

export function initialShellState(): ShellState {
  return {
    document: null,
    message: null,
    messagePath: null,
    opening: null,
    editorText: '',
    textPending: false,
    savedText: '',
    baseText: '',
    started: false,
    editing: false,
    officeEditing: false,
    officeChanged: false,
    officeDraft: null,
    officeSourceBytes: null,
    htmlEditing: false,
    htmlChanged: false,
    htmlSource: null,
    htmlSourceChanged: false,
    htmlSourceOverride: null,
    htmlHandBacks: 0,
    reactSourceMode: false,
    zoom: 1,
    autoSavedRevision: null,
    recoveryOffer: null,
    decision: null,
  };
}

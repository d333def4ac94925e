import type { FileKind } from './file_kind';
import { isReadOnlyText, type OpenedDocument } from './opened_document';
import { extensionOf } from './paths';
import type { ShellState } from './shell_state';
import { shownFilePath } from './shown_file';

const EDITABLE_KINDS: ReadonlySet<FileKind> = new Set(['markdown', 'text', 'docx', 'sheet', 'pptx']);
const OFFICE_KINDS: ReadonlySet<FileKind> = new Set(['docx', 'sheet', 'pptx']);
const LEGACY_OFFICE = new Set(['doc', 'ppt']);

export function isOfficeKind(kind: FileKind): boolean {
  return OFFICE_KINDS.has(kind);
}

// Documents the edit toggle applies to: UTF-8 text and Office files other than the legacy formats.
export function isEditableKind(document: OpenedDocument | null): document is OpenedDocument {
  return (
    document !== null &&
    EDITABLE_KINDS.has(document.kind) &&
    !LEGACY_OFFICE.has(extensionOf(document.path)) &&
    !isReadOnlyText(document)
  );
}

// Edit mode of the open document (Office documents keep their own flag).
export function editModeOn(state: ShellState): boolean {
  const { document } = state;
  if (!isEditableKind(document)) return false;
  return isOfficeKind(document.kind) ? state.officeEditing : state.editing;
}

// The top bar, the menu and the keys act on the open document only while it is on screen: a
// slow open or a failed one shows another file in its place.
export function documentActionsApply(state: ShellState): boolean {
  return shownFilePath(state) === (state.document?.path ?? null);
}

export function savingOffered(state: ShellState): boolean {
  const { document } = state;
  if (!document) return true;
  if (document.kind === 'html') return true;
  if (document.kind === 'react') return state.reactSourceMode;
  return editModeOn(state);
}

// The save button's dot: edits that are not in the file.
export function changedFlag(state: ShellState): boolean {
  const kind = state.document?.kind;
  if (kind === 'html') return state.htmlChanged || state.htmlSourceChanged;
  if (kind && isOfficeKind(kind)) return state.officeChanged;
  return state.textPending || state.editorText !== state.savedText;
}

// Save as applies to an open document, or to a new one once it was started or has text.
export function saveAsOffered(state: ShellState): boolean {
  return state.document !== null || state.editorText !== '' || state.started;
}

export function zoomShown(state: ShellState): boolean {
  const { document } = state;
  if (!document || state.htmlEditing || editModeOn(state)) return false;
  return !(document.kind === 'react' && !state.reactSourceMode);
}

// Zoom keys act while a document is open, HTML is not being edited and edit mode is off.
export function zoomKeysActive(state: ShellState): boolean {
  return state.document !== null && !state.htmlEditing && !editModeOn(state);
}

// The top bar keeps its controls visible while the user works in it.
export function topBarAlwaysShown(state: ShellState): boolean {
  const { document } = state;
  if (!document) return true;
  if (document.kind === 'html') return state.htmlEditing || state.htmlSource !== null;
  if (document.kind === 'react') return state.reactSourceMode;
  return editModeOn(state);
}

// The edit toggle of the top bar, the menu and the keyboard; null when it does not apply.
export function toggledEditMode(state: ShellState): Partial<ShellState> | null {
  const { document } = state;
  if (!document) return null;
  if (document.kind === 'html') {
    return state.htmlEditing ? { htmlEditing: false } : { htmlEditing: true, zoom: 1 };
  }
  if (document.kind === 'react') return { reactSourceMode: !state.reactSourceMode, zoom: 1 };
  if (!isEditableKind(document)) return null;
  const entering = !editModeOn(state);
  const flag = isOfficeKind(document.kind) ? { officeEditing: entering } : { editing: entering };
  return entering ? { ...flag, zoom: 1 } : flag;
}

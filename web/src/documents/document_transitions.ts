import { toggledEditMode } from './edit_modes';
import type { OpenedDocument } from './opened_document';
import { initialShellState, type CloseAction, type RecoveryOffer, type ShellState } from './shell_state';
import type { TextDraftKind } from './save';
import type { ProtectedBinaryDraft } from './save';
import { stepZoom } from './zoom';

// The three texts of a text document: shown and edited, last in common with the file, edits' base.
export interface DocumentTexts {
  editor: string;
  saved: string;
  base: string;
}

// Everything that changes the document area, by name. Effects (drafts, auto-save) listen
// to these events rather than comparing states.
export type DocumentEvent =
  // Opening
  | { type: 'open-started' }
  | { type: 'opening-shown'; path: string }
  | { type: 'open-settled' }
  | { type: 'view-settings-taken'; zoom: number; htmlEditing: boolean; officeEditing: boolean; reactSourceMode: boolean }
  | { type: 'recovery-withdrawn' }
  | { type: 'opened'; document: OpenedDocument; texts: DocumentTexts; recoveryOffer: RecoveryOffer | null; editing?: boolean; officeDraft?: ProtectedBinaryDraft | null }
  | { type: 'fingerprint-moved'; fingerprint: string }
  | { type: 'failed'; path: string | null; text: string }
  | { type: 'message-cleared' }
  | { type: 'reset' }
  // The open file was renamed or moved in the program: same content and edits, new path.
  | { type: 'document-moved'; from: string; path: string; documentId: string }
  // Editing
  | { type: 'new-document-started'; text: string }
  | { type: 'untitled-restored'; text: string }
  | { type: 'edited'; text: string }
  // The editor changed its text and will hand it over when typing pauses or when asked.
  | { type: 'edit-signalled' }
  | { type: 'html-source-edited'; text: string }
  | { type: 'view-changed' }
  | { type: 'view-reverted' }
  | { type: 'component-failed' }
  | { type: 'edit-toggled' }
  | { type: 'html-source-entered'; source: string; changed: boolean; baseText: string; recoveryOffer: RecoveryOffer | null }
  | { type: 'html-source-left' }
  | { type: 'zoom-stepped'; delta: number }
  | { type: 'zoomed'; zoom: number }
  // Close protection
  | { type: 'decision-shown'; action: CloseAction }
  | { type: 'decision-hidden' }
  // Saving and drafts
  | { type: 'saved'; kind: TextDraftKind; content: string; fingerprint: string }
  | { type: 'saved-as-new'; document: OpenedDocument }
  // The HTML page, as written to another file, which is now the open document.
  | { type: 'html-saved-as'; document: OpenedDocument; content: string }
  // The rendered HTML view's edits are in the file.
  | { type: 'rendered-html-saved'; content: string; fingerprint: string }
  // A save wrote the restored Office package: the view shows the file again.
  | { type: 'office-draft-used' }
  // A version from the history shown as an unsaved edit in edit mode, in a fresh view.
  | { type: 'version-restored'; kind: TextDraftKind; text: string }
  | { type: 'office-version-restored'; draft: ProtectedBinaryDraft }
  | { type: 'auto-saved'; kind: TextDraftKind; revision: number }
  | { type: 'auto-save-turned-off' }
  | { type: 'recovery-kept' }
  | { type: 'recovery-discarded'; text: string; fingerprint: string }
  | { type: 'disk-loaded'; kind: TextDraftKind; text: string; fingerprint: string; requestId: string };

export type DocumentEventType = DocumentEvent['type'];

// The file now holds `text`: the shown revision takes its fingerprint as a new generation.
function reloaded(document: OpenedDocument | null, fingerprint: string, requestId: string): OpenedDocument | null {
  if (!document) return null;
  const { revision } = document;
  return { ...document, revision: { ...revision, fingerprint, generation: revision.generation + 1, requestId } };
}

// The same version of the file in a fresh view: views read their content when they mount.
const remounted = (document: OpenedDocument | null) => document && reloaded(document, document.revision.fingerprint, `restore:${document.path}`);

// The shown revision is the file's version with this fingerprint.
function withFingerprint(document: OpenedDocument, fingerprint: string): OpenedDocument {
  return { ...document, revision: { ...document.revision, fingerprint } };
}

// One text for the editor or the HTML source, from disk: nothing left to save.
function fromDisk(kind: TextDraftKind, text: string): Partial<ShellState> {
  const shown = kind === 'html-source' ? { htmlSource: text, htmlSourceChanged: false } : { editorText: text };
  return { ...shown, savedText: text, baseText: text };
}

export function reduceDocument(state: ShellState, event: DocumentEvent): ShellState {
  const change = (patch: Partial<ShellState>): ShellState => ({ ...state, ...patch });
  switch (event.type) {
    case 'open-started':
      return change({ autoSavedRevision: null });
    case 'opening-shown':
      return change({ opening: event.path });
    case 'open-settled':
      return state.opening === null ? state : change({ opening: null });
    case 'view-settings-taken':
      return change({
        htmlChanged: false,
        htmlSource: null,
        htmlSourceChanged: false,
        zoom: event.zoom,
        htmlEditing: event.htmlEditing,
        officeEditing: event.officeEditing,
        reactSourceMode: event.reactSourceMode,
      });
    case 'recovery-withdrawn':
      return change({ recoveryOffer: null });
    case 'opened':
      return change({
        document: event.document,
        editorText: event.texts.editor,
        textPending: false,
        savedText: event.texts.saved,
        baseText: event.texts.base,
        recoveryOffer: event.recoveryOffer,
        // A restored Office package is an unsaved edit, shown in edit mode.
        officeDraft: event.officeDraft ?? null,
        officeSourceBytes: event.officeDraft?.contentBytes ?? null,
        officeChanged: Boolean(event.officeDraft),
        officeEditing: event.officeDraft ? true : state.officeEditing,
        editing: event.editing ?? state.editing,
        message: null,
        messagePath: null,
        opening: null,
      });
    case 'fingerprint-moved':
      return state.document ? change({ document: withFingerprint(state.document, event.fingerprint) }) : state;
    case 'failed':
      return change({ message: event.text, messagePath: event.path, opening: null });
    case 'message-cleared':
      return state.message === null ? state : change({ message: null, messagePath: null });
    case 'reset':
      // Modes, zoom and the decision on screen outlive the document.
      return {
        ...initialShellState(),
        editing: state.editing,
        officeEditing: state.officeEditing,
        reactSourceMode: state.reactSourceMode,
        htmlHandBacks: state.htmlHandBacks,
        zoom: state.zoom,
        autoSavedRevision: state.autoSavedRevision,
        decision: state.decision,
      };
    case 'new-document-started':
      return state.document ? state : change({ started: true, editorText: event.text || state.editorText });
    case 'untitled-restored':
      return change({ editorText: event.text });
    case 'edited':
      return change({ editorText: event.text, textPending: false, autoSavedRevision: null });
    case 'edit-signalled':
      return state.textPending && state.autoSavedRevision === null ? state : change({ textPending: true, autoSavedRevision: null });
    case 'html-source-edited':
      return change({ htmlSource: event.text, htmlSourceChanged: true, autoSavedRevision: null });
    case 'view-changed':
      return change(state.document?.kind === 'html' ? { htmlChanged: true } : { officeChanged: true });
    case 'view-reverted':
      return change(state.document?.kind === 'html' ? { htmlChanged: false } : { officeChanged: false });
    case 'component-failed':
      return state.document?.kind === 'react' ? change({ reactSourceMode: true }) : state;
    case 'edit-toggled': {
      const patch = toggledEditMode(state);
      return patch ? change(patch) : state;
    }
    case 'html-source-entered':
      return change({
        htmlSource: event.source,
        htmlSourceChanged: event.changed,
        baseText: event.baseText,
        recoveryOffer: event.recoveryOffer,
        htmlEditing: false,
      });
    case 'html-source-left': {
      if (state.htmlSource === null) return state;
      const handBack = state.htmlSourceChanged ? { htmlSourceOverride: state.htmlSource, htmlHandBacks: state.htmlHandBacks + 1 } : {};
      return change({ ...handBack, htmlSource: null, htmlSourceChanged: false });
    }
    case 'zoom-stepped':
      return change({ zoom: stepZoom(state.zoom, event.delta, state.document?.kind ?? 'markdown') });
    case 'zoomed':
      return change({ zoom: event.zoom });
    case 'decision-shown':
      return change({ decision: event.action });
    case 'decision-hidden':
      return state.decision === null ? state : change({ decision: null });
    case 'saved': {
      const source = event.kind === 'html-source';
      return change({
        baseText: event.content,
        ...(source ? {} : { savedText: event.content }),
        ...(source && state.htmlSource === event.content ? { htmlSourceChanged: false, htmlChanged: false } : {}),
        document: state.document && withFingerprint(state.document, event.fingerprint),
      });
    }
    case 'document-moved': {
      const { document } = state;
      if (document?.path !== event.from) return state;
      return change({ document: { ...document, path: event.path, revision: { ...document.revision, documentId: event.documentId } } });
    }
    case 'rendered-html-saved':
      return change({
        baseText: event.content,
        htmlChanged: false,
        document: state.document && withFingerprint(state.document, event.fingerprint),
      });
    case 'office-draft-used':
      return state.officeDraft === null ? state : change({ officeDraft: null });
    case 'version-restored': {
      const document = remounted(state.document);
      if (event.kind === 'html-source') return change({ document, htmlSource: event.text, htmlSourceChanged: true, autoSavedRevision: null });
      return change({ document, editorText: event.text, textPending: false, editing: true, autoSavedRevision: null });
    }
    case 'office-version-restored':
      return change({
        document: remounted(state.document),
        officeDraft: event.draft,
        officeSourceBytes: event.draft.contentBytes,
        officeChanged: true,
        officeEditing: true,
      });
    case 'saved-as-new': {
      // The written text can differ from the editor's: pictures taken along get new references.
      const text = event.document.content;
      return change({ document: event.document, editorText: text, savedText: text, baseText: text, recoveryOffer: null });
    }
    case 'html-saved-as':
      return change({
        document: event.document,
        baseText: event.content,
        htmlChanged: false,
        htmlSourceChanged: false,
        htmlSource: state.htmlSource === null ? null : event.content,
        recoveryOffer: null,
      });
    case 'auto-saved':
      return change({ autoSavedRevision: event.revision, ...(event.kind === 'html-source' ? { htmlChanged: false } : {}) });
    case 'auto-save-turned-off':
      return change({ autoSavedRevision: null });
    case 'recovery-kept': {
      const offer = state.recoveryOffer;
      if (!offer) return state;
      const source = state.document?.kind === 'html' ? { htmlSource: offer.draftContent, htmlSourceChanged: true } : {};
      return change({ recoveryOffer: null, ...source });
    }
    case 'recovery-discarded': {
      const kind: TextDraftKind = state.document?.kind === 'html' ? 'html-source' : 'markdown';
      const texts = kind === 'html-source' ? { htmlSource: null, htmlSourceChanged: false, savedText: event.text, baseText: event.text } : fromDisk(kind, event.text);
      const document = state.document && reloaded(state.document, event.fingerprint, `draft-discard:${state.document.path}`);
      return change({ ...texts, textPending: false, recoveryOffer: null, document });
    }
    case 'disk-loaded':
      return change({ ...fromDisk(event.kind, event.text), textPending: false, message: null, messagePath: null, document: reloaded(state.document, event.fingerprint, event.requestId) });
  }
}

import type { DocumentEvent, DocumentEventType } from '../document_transitions';
import { RenderedHtmlSlot } from '../rendered_html';
import { OfficeEditorSlot } from '../office_edits';
import { binaryDraftRecord, isOfficeDraftKind, loadBinaryDraft, storeBinaryDraft, type OfficeDraftKind } from './office_drafts';
import type { DocumentStore } from '../document_store';
import { draftIdentity, draftableState, hasUnsavedChanges, type DraftableState } from '../draftable_state';
import { DraftFlushLoop } from './draft_flush';
import { deleteDraft, draftRecord, loadDraft, moveDrafts, parseDraftIdentity, storeDraftDb, storeDraftLocal, type DraftStorage, type TextDraftKind } from './drafts';
import { textFingerprint } from '../../bridge/fingerprints';
import type { Lookup } from '../../i18n/translate';
import { saveOpenTextCopy } from './save_copy';
import { ConflictActions } from './save_conflict';
import { SavePipeline } from './save_pipeline';
import { type SaveCore, type SaveFiles, type SaveRoadState } from './save_pipeline_context';
import type { DraftFlushReason, SaveRoad } from './save_road';
import { newSaveState, reduceSaveState, type DraftProtectionPhase, type SaveStateEvent } from './save_state';
import type { PendingEditorText } from '../pending_text';
import type { ShellState } from '../shell_state';
import { SourceAutoSave } from './source_auto_save';
import { autoSaveSwitch, moveAutoSaveSwitch, storeAutoSaveSwitch } from './source_auto_save_switch';
import { Store } from '../store';
import { newUntitledId, untitledDocumentId, UntitledDraftStore } from './untitled';

export interface SaveRoadDeps {
  shell: DocumentStore;
  // Edits the editor has not handed over yet are taken before a flush or a save.
  pendingText?: Pick<PendingEditorText, 'settle'>;
  files: SaveFiles;
  drafts: DraftStorage;
  t: Lookup;
  log(...values: unknown[]): void;
  recordOpened(path: string): void;
  documentIdOf(path: string): string;
  now?: () => number;
  // The rendered HTML view's edits, for saving them.
  renderedHtml?: RenderedHtmlSlot;
  // The mounted Office view's edits.
  office?: OfficeEditorSlot;
  // A save of the document being edited wrote all its edits (usage statistics).
  edited?(kind: string): void;
}

// The save road with what the page shows of it and the actions of its bars and switches.
export interface LiveSaveRoad extends SaveRoad {
  state: Store<SaveRoadState>;
  conflicts: ConflictActions;
  // The open text document's edits written to another file after its own write failed.
  saveCopy(): Promise<void>;
  keepRecoveredDraft(): void;
  discardRecoveredDraft(): Promise<void>;
  setAutoSave(on: boolean): void;
  retryAutoSave(): void;
  // A version from the history becomes a protected draft on screen; the file is not written.
  // False, with nothing changed, when the draft could not be stored.
  restoreTextVersion(kind: TextDraftKind, text: string): Promise<boolean>;
  restoreOfficeVersion(kind: OfficeDraftKind, baseBytes: Uint8Array, contentBytes: Uint8Array): Promise<boolean>;
  // Restores the untitled drafts, then lets the flush loop run.
  start(): Promise<void>;
  dispose(): void;
}

const TEXT_FILE_KINDS: ReadonlySet<string> = new Set(['markdown', 'text', 'react']);

// Events that change what a draft would protect: the flush loop and auto-save follow them.
const TEXT_EVENTS: ReadonlySet<DocumentEventType> = new Set<DocumentEventType>([
  'opened',
  'reset',
  'new-document-started',
  'untitled-restored',
  'edited',
  'edit-signalled',
  'html-source-edited',
  'html-source-entered',
  'html-source-left',
  'saved',
  'saved-as-new',
  'html-saved-as',
  'recovery-kept',
  'recovery-discarded',
  'disk-loaded',
  'document-moved',
  'office-draft-used',
  'version-restored',
  'office-version-restored',
]);

// Events that are edits of the document on screen.
const EDIT_EVENTS: ReadonlySet<DocumentEventType> = new Set<DocumentEventType>([
  'edited',
  'edit-signalled',
  'html-source-edited',
  'view-changed',
  'version-restored',
  'office-version-restored',
]);

export function createSaveRoad(deps: SaveRoadDeps): LiveSaveRoad {
  const now = deps.now ?? Date.now;
  const { shell } = deps;
  let untitledId = newUntitledId(now());
  const road = new Store<SaveRoadState>({
    save: newSaveState(untitledDocumentId(untitledId)),
    protection: 'idle',
    conflict: null,
    permission: null,
    autoSaveOn: false,
    autoSavePhase: 'off',
    notice: null,
    copyNotice: null,
    busy: false,
  });
  const untitledStore = new UntitledDraftStore(deps.drafts);
  const deletedUntitled = new Set<string>();
  let lastStoredUntitled: { id: string; content: string } | null = null;
  let lastProtected: { identity: string; revision: number } | null = null;
  let started = false;
  let editedSinceStart = false;
  const lifecycle: Array<() => void> = [];

  const dispatch = (event: SaveStateEvent) => road.update((state) => ({ save: reduceSaveState(state.save, event) }));
  const setProtection = (protection: DraftProtectionPhase) => road.update({ protection });
  const draftable = (): DraftableState | null =>
    draftableState(shell.get(), untitledDocumentId(untitledId), road.get().save.revision);

  async function storeDraft(state: DraftableState): Promise<{ local: boolean; db: Promise<boolean> }> {
    if (state.kind !== 'new') {
      const record = draftRecord(state.kind, state.path!, state.baseContent, state.content, now(), state.revision);
      return { local: storeDraftLocal(record, deps.drafts.local), db: storeDraftDb(record, deps.drafts) };
    }
    const id = state.identity.slice('new:'.length);
    if (deletedUntitled.has(id) || (lastStoredUntitled?.id === id && lastStoredUntitled.content === state.content)) {
      return { local: true, db: Promise.resolve(true) };
    }
    const time = now();
    const createdAt = untitledStore.createdAt(id) ?? time;
    const local = untitledStore.storeLocal(id, state.content, time);
    const db = await untitledStore.storeDb({ version: 3, id, content: state.content, createdAt, updatedAt: time });
    if ((local || db) && !deletedUntitled.has(id)) lastStoredUntitled = { id, content: state.content };
    return { local: local || db, db: Promise.resolve(db) };
  }

  async function flushDraft(_reason: DraftFlushReason): Promise<boolean> {
    deps.pendingText?.settle();
    const state = draftable();
    if (!state) return true;
    setProtection('pending');
    const mark = (ok: boolean) => {
      if (ok) lastProtected = { identity: state.identity, revision: state.revision };
      const current = draftable();
      if (current?.identity !== state.identity || current.revision !== state.revision) return;
      setProtection(ok ? 'protected' : 'failed');
      if (ok) dispatch({ type: 'draft-protected', documentId: road.get().save.documentId, revision: state.revision });
    };
    const { local, db } = await storeDraft(state);
    if (local) mark(true);
    const ok = local || (await db);
    if (!local) mark(ok);
    return ok;
  }

  const core: SaveCore = {
    shell,
    road,
    files: deps.files,
    drafts: deps.drafts,
    t: deps.t,
    log: deps.log,
    dispatch,
    flushDraft,
    rearmAutoSave: () => autoSave.rearm(),
    renderedHtml: deps.renderedHtml ?? new RenderedHtmlSlot(),
    office: deps.office ?? new OfficeEditorSlot(),
    edited: deps.edited,
  };
  const pipeline = new SavePipeline(core, {
    store: untitledStore,
    forget: (id) => deletedUntitled.add(id),
    recordOpened: deps.recordOpened,
    documentIdOf: deps.documentIdOf,
  });
  const conflicts = new ConflictActions(core, pipeline);
  const autoSave = new SourceAutoSave(core, pipeline);
  // A restored Office package has no text draft, yet it is protected by its own record.
  const loopPhase = (phase: DraftProtectionPhase) => setProtection(phase === 'idle' && shell.get().officeDraft ? 'protected' : phase);
  const loop = new DraftFlushLoop({ draftable, flush: flushDraft, setPhase: loopPhase, now });

  // The recovery draft of the document on screen, once its edits are all undone: no draft
  // may outlive the edits it protected.
  function dropUndoneDraft(): void {
    const protectedIdentity = lastProtected?.identity;
    lastProtected = null;
    const state = shell.get();
    if (!state.document) {
      if (lastStoredUntitled?.id !== untitledId) return;
      lastStoredUntitled = null;
      void untitledStore.delete(untitledId, now());
      return;
    }
    const kind = kindOfFile(state);
    if (kind && protectedIdentity === draftIdentity(kind, state.document.path)) void deleteDraft(state.document.path, kind, deps.drafts);
  }

  function edited(event: DocumentEvent): void {
    editedSinceStart = true;
    const documentId = road.get().save.documentId;
    const state = shell.get();
    const undone = event.type === 'edited' && draftable() === null && !hasUnsavedChanges(state, null);
    if (!undone) return dispatch({ type: 'edit', documentId });
    dispatch({ type: 'edits-undone', documentId });
    dropUndoneDraft();
  }

  // Switching HTML source mode turns auto-save to the file's own setting, or off.
  function htmlSourceSwitched(): void {
    const state = shell.get();
    const on = state.document?.kind === 'html' && state.htmlSource !== null && autoSaveSwitch(state.document.path, 'external');
    road.update({ autoSaveOn: on, autoSavePhase: on ? 'idle' : 'off' });
  }

  function documentEvent(event: DocumentEvent): void {
    if (EDIT_EVENTS.has(event.type) || (event.type === 'new-document-started' && event.text !== '')) edited(event);
    if (event.type === 'html-source-entered' || event.type === 'html-source-left') htmlSourceSwitched();
    if (!TEXT_EVENTS.has(event.type)) return;
    if (started) loop.changed();
    autoSave.rearm();
  }

  const kindOfFile = (state: ShellState): TextDraftKind | null => {
    const kind = state.document?.kind;
    if (!kind) return null;
    if (kind === 'html') return 'html-source';
    return TEXT_FILE_KINDS.has(kind) ? (kind as TextDraftKind) : null;
  };

  function restoredProtected(revision: number): void {
    setProtection('protected');
    dispatch({ type: 'draft-protected', documentId: road.get().save.documentId, revision });
  }

  async function showUntitledDraft(id: string, content: string): Promise<void> {
    untitledId = id;
    lastStoredUntitled = { id, content };
    shell.dispatch({ type: 'untitled-restored', text: content });
    dispatch({ type: 'switch-document', documentId: untitledDocumentId(id), phase: 'clean' });
    dispatch({ type: 'restore-draft', documentId: untitledDocumentId(id) });
    lastProtected = { identity: untitledDocumentId(id), revision: road.get().save.revision };
    setProtection('protected');
  }

  return {
    state: road,
    conflicts,
    saveCopy: () => saveOpenTextCopy(core),
    flushDraft,
    isProtected: (state) => lastProtected?.identity === state.identity && lastProtected.revision === state.revision,
    editRevision: () => road.get().save.revision,
    untitledDocumentId: () => untitledDocumentId(untitledId),
    async loadTextDraft(identity) {
      const parsed = parseDraftIdentity(identity);
      return parsed ? loadDraft(parsed.path, parsed.kind, deps.drafts) : null;
    },
    loadOfficeDraft: (path, kind) => loadBinaryDraft(path, kind, deps.drafts),
    async deleteTextDraft(identity) {
      const parsed = parseDraftIdentity(identity);
      if (parsed) await deleteDraft(parsed.path, parsed.kind, deps.drafts);
    },
    documentSwitched(change) {
      road.update({ conflict: null, permission: null, notice: null });
      if (change.to === 'untitled') {
        untitledId = newUntitledId(now());
        dispatch({ type: 'switch-document', documentId: untitledDocumentId(untitledId) });
        road.update({ protection: 'idle', autoSaveOn: false, autoSavePhase: 'off' });
        return;
      }
      dispatch({ type: 'switch-document', documentId: change.documentId, phase: change.phase });
      const draftKind = change.kind === 'html' ? 'html-source' : TEXT_FILE_KINDS.has(change.kind) ? (change.kind as TextDraftKind) : null;
      if (change.phase === 'draft-protected' && draftKind) lastProtected = { identity: draftIdentity(draftKind, change.path), revision: 0 };
      // A restored Office package on screen is an edit not yet in the file.
      if (change.phase === 'draft-protected' && isOfficeDraftKind(change.kind)) dispatch({ type: 'edit', documentId: change.documentId });
      const on = !change.readOnly && TEXT_FILE_KINDS.has(change.kind) && autoSaveSwitch(change.path, 'external');
      road.update({ protection: change.phase === 'draft-protected' ? 'protected' : 'idle', autoSaveOn: on, autoSavePhase: on ? 'idle' : 'off' });
      autoSave.rearm();
    },
    save() {
      deps.pendingText?.settle();
      return pipeline.save();
    },
    saveMarkdownToPath(path) {
      deps.pendingText?.settle();
      return pipeline.saveMarkdownToPath(path);
    },
    saveHtmlToPath: (path, html) => pipeline.saveHtmlToPath(path, html),
    raiseConflict(conflict) {
      if (conflict.documentId === road.get().save.documentId) pipeline.raiseConflict(conflict);
    },
    async fileMoved(from, to) {
      deps.pendingText?.settle();
      const documentId = deps.documentIdOf(from);
      const nextDocumentId = deps.documentIdOf(to);
      if (road.get().save.documentId === documentId) {
        dispatch({ type: 'reidentify-document', documentId, nextDocumentId });
        const parsed = lastProtected ? parseDraftIdentity(lastProtected.identity) : null;
        if (parsed && parsed.path === from.normalize('NFC')) lastProtected = { identity: draftIdentity(parsed.kind, to), revision: lastProtected!.revision };
      }
      moveAutoSaveSwitch(from, to);
      await moveDrafts(from, to, deps.drafts, now());
    },
    keepRecoveredDraft() {
      shell.dispatch({ type: 'recovery-kept' });
    },
    async discardRecoveredDraft() {
      const state = shell.get();
      const { document, recoveryOffer: offer } = state;
      const kind = kindOfFile(state);
      if (!document || !offer || !kind || road.get().save.documentId !== document.revision.documentId) return;
      const text = offer.fileText;
      const { autoSaveOn } = road.get();
      road.update({ conflict: null, permission: null, ...(kind === 'html-source' ? {} : { autoSavePhase: autoSaveOn ? 'idle' : 'off' }) });
      dispatch({ type: 'switch-document', documentId: document.revision.documentId, phase: 'clean' });
      shell.dispatch({ type: 'recovery-discarded', text, fingerprint: textFingerprint(text) });
      await deleteDraft(document.path, kind, deps.drafts);
    },
    async restoreTextVersion(kind, text) {
      const path = shell.get().document?.path;
      if (!path) return false;
      deps.pendingText?.settle();
      const revision = road.get().save.revision + 1;
      const record = draftRecord(kind, path, shell.get().baseText, text, now(), revision);
      const local = storeDraftLocal(record, deps.drafts.local);
      if (!(await storeDraftDb(record, deps.drafts)) && !local) return false;
      // Protected before it is shown, and never written by auto-save behind the user's back.
      lastProtected = { identity: draftIdentity(kind, path), revision };
      road.update({ autoSaveOn: false, autoSavePhase: 'paused' });
      shell.dispatch({ type: 'version-restored', kind, text });
      restoredProtected(revision);
      return true;
    },
    async restoreOfficeVersion(kind, baseBytes, contentBytes) {
      const path = shell.get().document?.path;
      if (!path) return false;
      const draft = binaryDraftRecord(kind, path, baseBytes, contentBytes, now(), road.get().save.revision + 1);
      if (!(await storeBinaryDraft(draft, deps.drafts))) return false;
      shell.dispatch({ type: 'office-version-restored', draft });
      restoredProtected(draft.revision);
      return true;
    },
    setAutoSave(on) {
      const path = shell.get().document?.path;
      if (!path) return;
      const remembered = storeAutoSaveSwitch(path, on);
      road.update({
        autoSaveOn: on,
        autoSavePhase: on ? 'idle' : 'off',
        notice: remembered
          ? null
          : deps.t('autoSavePreferenceNotKept'),
      });
      if (!on) shell.dispatch({ type: 'auto-save-turned-off' });
      autoSave.rearm();
    },
    retryAutoSave() {
      road.update({ autoSavePhase: 'idle' });
      autoSave.rearm();
    },
    async start() {
      lifecycle.push(shell.onEvent(documentEvent));
      const [first] = untitledStore.listLocal();
      if (first && !shell.get().document) await showUntitledDraft(first.id, first.content);
      const [newest] = await untitledStore.listAll();
      const state = shell.get();
      if (newest && !state.document && !editedSinceStart && newest.content !== state.editorText && newest.id !== untitledId) {
        await showUntitledDraft(newest.id, newest.content);
      }
      started = true;
      loop.changed();
      autoSave.rearm();
      if (typeof window === 'undefined') return;
      const onBlur = () => void flushDraft('blur');
      const onVisibility = () => {
        if (document.visibilityState === 'hidden') void flushDraft('visibility-hidden');
      };
      window.addEventListener('blur', onBlur);
      document.addEventListener('visibilitychange', onVisibility);
      lifecycle.push(
        () => window.removeEventListener('blur', onBlur),
        () => document.removeEventListener('visibilitychange', onVisibility),
      );
    },
    dispose() {
      for (const remove of lifecycle.splice(0)) remove();
      loop.dispose();
      autoSave.dispose();
    },
  };
}

import { errorText, parseCommandError } from '../bridge/command_error';
import { documentIdentity, choosePath, type DocumentIdentity } from './document_identity';
import { decideSession, type DocumentRevision } from './document_session';
import { type DocumentContext } from './document_context';
import { openFailureText } from './failure_text';
import { draftIdentity, draftableState, hasUnsavedChanges, type DraftKind } from './draftable_state';
import { fileKind, type FileKind } from './file_kind';
import { pathFingerprint, statFingerprint, textFingerprint } from '../bridge/fingerprints';
import { TEXT_VIEW_KINDS, type OpenedDocument, type TextEncoding } from './opened_document';
import { baseName } from './paths';
import { needsWindowsImageDecoder } from './platform';
import type { DocumentEvent } from './document_transitions';
import { isOfficeDraftKind, type DocumentSwitch, type ProtectedBinaryDraft, type TextDraft } from './save';
import type { RecoveryOffer, ShellState } from './shell_state';
import { readDocumentText } from './text_reader';
import { capZoom } from './zoom';

// The route a file came by.
export type OpenRoute = 'menu' | 'recent' | 'folder' | 'drag' | 'assoc' | 'cli';

export interface OpenOptions {
  requestId?: string;
  forceReload?: boolean;
  // A refresh of the open document, on window focus or asked for.
  refresh?: 'focus' | 'explicit';
  // False keeps the file out of the recent list.
  record?: boolean;
  via?: OpenRoute;
}

// An open that takes longer than this shows its file as loading.
export const OPENING_SHOWN_AFTER_MS = 150;

// One open in flight: it may change the screen only while it is the latest.
interface OpenStep {
  id: string;
  path: string;
  identity: DocumentIdentity;
  kind: FileKind;
  // The document on screen is this one, in this spelling.
  same: boolean;
  force: boolean;
  options: OpenOptions;
}

const JSON_PATH = /\.json$/i;

function reindentJson(text: string): string {
  try {
    return JSON.stringify(JSON.parse(text), null, 2);
  } catch {
    return text;
  }
}

// Every route that shows a file goes through here: it reads the file the way its kind
// needs, asks the session whether anything changed and puts the result on screen.
// A later open, a new document or a close supersedes an open at its next wait.
export class DocumentOpener {
  private latest: string | null = null;
  private inProgress: string | null = null;
  private counter = 0;

  constructor(private readonly ctx: DocumentContext) {}

  get openInProgress(): boolean {
    return this.inProgress !== null;
  }

  // New document and close: no open in flight may change the screen any more.
  supersede(): void {
    this.latest = null;
    this.inProgress = null;
  }

  // `flushed`: the caller protected the draft just before.
  async open(rawPath: string, options: OpenOptions = {}, { flushed = false } = {}): Promise<void> {
    const id = options.requestId ?? `open:${++this.counter}`;
    this.latest = id;
    this.inProgress = id;
    const loading = options.refresh ? null : setTimeout(() => this.showOpening(id, rawPath), OPENING_SHOWN_AFTER_MS);
    try {
      if (!flushed) await this.ctx.saveRoad.flushDraft('switch-document');
      if (!this.isLatest(id)) return;
      this.dispatch({ type: 'open-started' });
      const step = this.prepare(id, rawPath, options);
      if (!options.refresh) this.ctx.reports?.opened(step.kind, options.via);
      if (TEXT_VIEW_KINDS.has(step.kind)) await this.openText(step);
      else if (step.kind === 'unknown') await this.openSniffed(step);
      else await this.openFile(step);
    } catch (error) {
      if (this.isLatest(id)) this.fail(rawPath, openFailureText(rawPath, error, this.ctx.t));
    } finally {
      if (loading !== null) clearTimeout(loading);
      if (this.inProgress === id) this.inProgress = null;
      if (this.isLatest(id)) this.dispatch({ type: 'open-settled' });
    }
  }

  private showOpening(id: string, path: string): void {
    if (this.isLatest(id) && this.inProgress === id) this.dispatch({ type: 'opening-shown', path });
  }

  // The message slot names the file it is about.
  private fail(path: string, text: string): void {
    this.dispatch({ type: 'failed', path, text });
  }

  private isLatest(id: string): boolean {
    return this.latest === id;
  }

  private state(): ShellState {
    return this.ctx.store.get();
  }

  private dispatch(event: DocumentEvent): void {
    this.ctx.store.dispatch(event);
  }

  // Chooses the spelling, remembers the view settings of the document being left and
  // takes those of the document coming in.
  private prepare(id: string, rawPath: string, options: OpenOptions): OpenStep {
    const { platform, recent, viewState } = this.ctx;
    const state = this.state();
    const current = state.document;
    const choice = choosePath(rawPath, platform, current?.path ?? null, current?.revision.documentId ?? null, recent.paths());
    const identity = documentIdentity(choice.path, platform);
    const spellingSwitched = current?.revision.documentId === identity.documentId && !choice.sameDocument;
    if (current && current.path !== choice.path) {
      viewState.write(current.path, {
        zoom: state.zoom,
        htmlEditing: state.htmlEditing,
        officeEditing: state.officeEditing,
        reactSourceMode: state.reactSourceMode,
      });
    }
    const kind = fileKind(choice.path);
    if (!choice.sameDocument) {
      const remembered = viewState.read(choice.path);
      this.dispatch({
        type: 'view-settings-taken',
        zoom: capZoom(remembered.zoom, kind),
        htmlEditing: remembered.htmlEditing,
        officeEditing: remembered.officeEditing,
        reactSourceMode: remembered.reactSourceMode,
      });
    }
    return {
      id,
      path: choice.path,
      identity,
      kind,
      same: choice.sameDocument,
      force: Boolean(options.forceReload) || spellingSwitched,
      options,
    };
  }

  private hasUnsavedChanges(): boolean {
    const state = this.state();
    const { saveRoad } = this.ctx;
    return hasUnsavedChanges(state, draftableState(state, saveRoad.untitledDocumentId(), saveRoad.editRevision()));
  }

  private editsInHand(): boolean {
    const state = this.state();
    return state.editorText !== state.savedText;
  }

  // An open that finds nothing new still clears a failure it left on screen.
  private keepCurrent(step: OpenStep): void {
    if (!step.options.refresh) this.dispatch({ type: 'message-cleared' });
  }

  private record(step: OpenStep): void {
    if (step.options.record !== false) this.ctx.recent.recordOpened(step.path);
  }

  private switched(step: OpenStep, revision: DocumentRevision, phase: 'clean' | 'draft-protected', readOnly: boolean): void {
    const change: DocumentSwitch = { to: 'file', documentId: revision.documentId, path: step.path, kind: step.kind, phase, readOnly };
    this.ctx.saveRoad.documentSwitched(change);
  }

  // The recovery draft of a file, as an offer when it differs from what the file shows.
  // A refresh of the document on screen shows the disk: a draft the user turned down
  // (Load disk) must not come back by itself.
  private async loadDraft(kind: DraftKind, step: OpenStep, shown: string): Promise<{ draft: TextDraft | null; differs: boolean }> {
    if (step.same && step.options.refresh) return { draft: null, differs: false };
    const draft = await this.ctx.saveRoad.loadTextDraft(draftIdentity(kind, step.path));
    return { draft, differs: draft !== null && draft.content !== shown };
  }

  // A package restored from the version history and not yet saved is shown in place of the file.
  private async loadOfficeDraft(step: OpenStep): Promise<ProtectedBinaryDraft | null> {
    if (!isOfficeDraftKind(step.kind) || (step.same && step.options.refresh)) return null;
    return this.ctx.saveRoad.loadOfficeDraft(step.path, step.kind);
  }

  private dropDraft(kind: DraftKind, step: OpenStep): void {
    void this.ctx.saveRoad.deleteTextDraft(draftIdentity(kind, step.path));
  }

  // Files the page does not read as text: the fingerprint decides whether the view is rebuilt.
  private async openFile(step: OpenStep): Promise<void> {
    let fingerprint: string;
    let html: { baseText: string; offer: RecoveryOffer | null } | null = null;
    if (step.kind === 'html') {
      const fileText = await this.ctx.files.readTextFile(step.path).catch(() => null);
      if (!this.isLatest(step.id)) return;
      fingerprint = fileText === null ? '' : textFingerprint(fileText);
      const current = this.state().document;
      if (step.same && this.hasUnsavedChanges() && fingerprint !== current?.revision.fingerprint) {
        const source = this.state().htmlSource;
        if (source !== null && fileText !== null) {
          this.ctx.saveRoad.raiseConflict({ documentId: step.identity.documentId, path: step.path, kind: 'html-source', diskText: fileText });
        }
        return;
      }
      html = { baseText: fileText ?? '', offer: null };
      if (fileText !== null) {
        const { draft, differs } = await this.loadDraft('html-source', step, fileText);
        if (!this.isLatest(step.id)) return;
        if (draft) html.baseText = draft.baseContent;
        if (differs) html.offer = { draftContent: draft!.content, fileText };
        else if (draft) this.dropDraft('html-source', step);
      }
    } else {
      fingerprint = await this.fingerprintOf(step);
      if (!this.isLatest(step.id)) return;
      if (step.same && this.hasUnsavedChanges()) return;
    }
    this.dispatch({ type: 'recovery-withdrawn' });
    const current = this.state().document;
    const decision = decideSession({
      identity: step.identity,
      current: current?.revision ?? null,
      fingerprint,
      requestId: step.id,
      force: step.force,
    });
    if (decision.outcome === 'unchanged' && current?.kind === step.kind) return this.keepCurrent(step);
    const officeDraft = await this.loadOfficeDraft(step);
    if (!this.isLatest(step.id)) return;
    this.switched(step, decision.revision, html?.offer || officeDraft ? 'draft-protected' : 'clean', false);
    this.dispatch({
      type: 'opened',
      document: { path: step.path, kind: step.kind, content: '', revision: decision.revision },
      texts: { editor: '', saved: '', base: html?.baseText ?? '' },
      recoveryOffer: html?.offer ?? null,
      officeDraft,
    });
    this.record(step);
  }

  private async fingerprintOf(step: OpenStep): Promise<string> {
    const { files, platform, host } = this.ctx;
    switch (step.kind) {
      case 'pdf':
        return platform === 'linux' ? files.binarySourceFingerprint(step.path) : files.pdfSourceFingerprint(step.path);
      case 'docx':
      case 'pptx':
      case 'sheet':
      case 'image':
        return files.binarySourceFingerprint(step.path);
      case 'heic':
        if (needsWindowsImageDecoder(host, step.path)) return files.binarySourceFingerprint(step.path);
        break;
    }
    const [meta] = await files.statFiles([step.path]);
    return meta ? statFingerprint(meta.size, meta.mtime) : pathFingerprint(step.identity.documentId);
  }

  // The test shared by text and sniffed files: edits in hand are never replaced; a file
  // changed under them raises the conflict bar instead. Answers whether to stop.
  private keepsEdits(step: OpenStep, fileText: string, fingerprint: string): boolean {
    if (!step.same || !this.editsInHand()) return false;
    const current = this.state().document!;
    if (fingerprint !== current.revision.fingerprint) {
      this.ctx.saveRoad.raiseConflict({
        documentId: step.identity.documentId,
        path: step.path,
        kind: current.kind as 'markdown' | 'text' | 'react',
        diskText: fileText,
      });
    }
    return true;
  }

  private async openText(step: OpenStep): Promise<void> {
    let read;
    try {
      read = await readDocumentText(step.path, this.ctx.files, this.ctx.t);
    } catch (error) {
      if (!this.isLatest(step.id)) return;
      this.fail(step.path, openFailureText(step.path, error, this.ctx.t));
      this.ctx.log('text/md FAILED:', baseName(step.path), step.kind, errorText(error));
      this.ctx.reports?.openFailed(step.kind, step.path, error, false);
      return;
    }
    if (!this.isLatest(step.id)) return;
    const fingerprint = textFingerprint(read.text);
    if (this.keepsEdits(step, read.text, fingerprint)) return;
    const current = this.state().document;
    if (
      step.same &&
      current?.kind === step.kind &&
      !step.force &&
      fingerprint !== current.revision.fingerprint &&
      this.state().editorText === read.text
    ) {
      // The file now holds what the editor shows (a save): only the fingerprint moves on.
      this.dispatch({ type: 'fingerprint-moved', fingerprint });
      return;
    }
    const decision = decideSession({ identity: step.identity, current: current?.revision ?? null, fingerprint, requestId: step.id, force: step.force });
    if (decision.outcome === 'unchanged' && current?.kind === step.kind) return this.keepCurrent(step);

    const readOnly = read.encoding !== 'UTF-8';
    const shown = step.kind === 'text' && read.encoding !== 'binary' && JSON_PATH.test(step.path) ? reindentJson(read.text) : read.shown;
    const kind = step.kind as DraftKind;
    const { draft, differs } = readOnly ? { draft: null, differs: false } : await this.loadDraft(kind, step, shown);
    if (!this.isLatest(step.id)) return;
    this.apply(step, decision.revision, { text: read.text, shown, encoding: read.encoding, draft, differs, editOnDraft: true });
    this.ctx.log('text/md rendered:', baseName(step.path), step.kind, `chars=${shown.length}`);
  }

  // A file of no known kind is tried as UTF-8 text.
  private async openSniffed(step: OpenStep): Promise<void> {
    const read = await this.ctx.files.readTextFile(step.path).then(
      (text) => ({ text }),
      (error: unknown) => ({ text: null, error }),
    );
    if (!this.isLatest(step.id)) return;
    const { text } = read;
    if (text === null) {
      // Only a file that is there and readable but not UTF-8 is the binary file it looks like.
      const notText = parseCommandError(read.error).reason === 'not-utf8';
      if (notText) this.ctx.reports?.openFailed(step.kind, step.path, read.error, true);
      this.fail(step.path, notText ? this.ctx.t('unsupportedBinary') : openFailureText(step.path, read.error, this.ctx.t));
      return;
    }
    const textStep: OpenStep = { ...step, kind: 'text' };
    const fingerprint = textFingerprint(text);
    if (this.keepsEdits(textStep, text, fingerprint)) return;
    const current = this.state().document;
    const decision = decideSession({ identity: step.identity, current: current?.revision ?? null, fingerprint, requestId: step.id, force: step.force });
    if (decision.outcome === 'unchanged' && current?.kind === 'text') return this.keepCurrent(step);
    const { draft, differs } = await this.loadDraft('text', textStep, text);
    if (!this.isLatest(step.id)) return;
    this.apply(textStep, decision.revision, { text, shown: text, encoding: 'UTF-8', draft, differs, editOnDraft: false });
    this.ctx.log('sniffed-text rendered:', baseName(step.path), `chars=${text.length}`);
  }

  private apply(
    step: OpenStep,
    revision: DocumentRevision,
    read: { text: string; shown: string; encoding: TextEncoding; draft: TextDraft | null; differs: boolean; editOnDraft: boolean },
  ): void {
    const { draft, differs } = read;
    const readOnly = read.encoding !== 'UTF-8';
    const document: OpenedDocument = { path: step.path, kind: step.kind, content: read.shown, revision, encoding: read.encoding };
    this.switched(step, revision, differs ? 'draft-protected' : 'clean', readOnly);
    this.dispatch({
      type: 'opened',
      document,
      texts: {
        base: differs ? draft!.baseContent : read.text,
        saved: differs ? draft!.baseContent : read.shown,
        editor: differs ? draft!.content : read.shown,
      },
      recoveryOffer: differs ? { draftContent: draft!.content, fileText: read.text } : null,
      ...(readOnly ? { editing: false } : differs && read.editOnDraft ? { editing: true } : {}),
    });
    if (draft && !differs) this.dropDraft(step.kind as DraftKind, step);
    this.record(step);
  }
}

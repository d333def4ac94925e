import type { DocumentContext } from './document_context';
import { openFailureText } from './failure_text';
import { draftIdentity, draftableState, hasUnsavedChanges, type DraftableState } from './draftable_state';
import { documentIdentity } from './document_identity';
import { moveReadingPosition } from './reading_position_follow';
import { DocumentOpener, type OpenOptions } from './open_document';
import type { DocumentEvent } from './document_transitions';
import type { CloseAction, ShellState } from './shell_state';
import { MIN_ZOOM, maxZoom } from './zoom';

export type CloseAnswer = 'close' | 'cancel';

// What the document operations ask of the page around them.
export interface ShellUi {
  openSidebar(): void;
}

// Open, new, close and the close-protection decision that guards leaving unsaved work;
// the edit toggles and zoom of the open document.
export class DocumentController {
  private readonly opener: DocumentOpener;
  // The user has just chosen to go on without saving.
  private bypass = false;
  private waitingWindowClose: ((answer: CloseAnswer) => void) | null = null;
  // Another file asked for while the edits in hand were not protected.
  private pendingOpen: { path: string; options: OpenOptions } | null = null;

  constructor(
    private readonly ctx: DocumentContext,
    private readonly ui: ShellUi,
  ) {
    this.opener = new DocumentOpener(ctx);
  }

  // Edits that no draft protects are never left behind without asking.
  async open(path: string, options: OpenOptions = {}): Promise<void> {
    const bypass = this.bypass;
    this.bypass = false;
    if (!bypass && this.draftable() && this.state().document?.path !== path) {
      await this.ctx.saveRoad.flushDraft('switch-document');
      const draftable = this.draftable();
      if (draftable && !this.ctx.saveRoad.isProtected(draftable)) {
        this.pendingOpen = { path, options };
        return this.showDecision('open');
      }
      // Protected just now: the open need not flush again.
      return this.opener.open(path, options, { flushed: true });
    }
    // Edits of a rendered view (a picture, an Office document) have no draft: ask first.
    if (!bypass && this.state().document?.path !== path && hasUnsavedChanges(this.state(), null)) {
      this.pendingOpen = { path, options };
      return this.showDecision('open');
    }
    return this.opener.open(path, options);
  }

  // Reads the open file again: on window focus only when nothing else is opening.
  async refresh(kind: 'focus' | 'explicit'): Promise<void> {
    const document = this.state().document;
    if (!document) return;
    if (kind === 'focus') {
      if (this.opener.openInProgress) return;
      return this.open(document.path, { record: false, refresh: 'focus' });
    }
    return this.open(document.path, { record: false, refresh: 'explicit', forceReload: true });
  }

  draftable(): DraftableState | null {
    const { saveRoad } = this.ctx;
    return draftableState(this.state(), saveRoad.untitledDocumentId(), saveRoad.editRevision());
  }

  newDocument(): Promise<void> {
    return this.leave('new');
  }

  closeDocument(): Promise<void> {
    return this.leave('close');
  }

  // The window is asked to close: answers once the work in hand is safe or the user chose.
  async windowCloseAnswer(): Promise<CloseAnswer> {
    await this.ctx.saveRoad.flushDraft('controlled-close');
    if (!this.changesOutsideFile()) return 'close';
    return new Promise((resolve) => {
      this.showDecision('window');
      this.waitingWindowClose = resolve;
    });
  }

  decisionPending(): boolean {
    return this.state().decision !== null;
  }

  decisionCancel(): void {
    this.pendingOpen = null;
    this.dispatch({ type: 'decision-hidden' });
    this.answerWindowClose('cancel');
  }

  // "Keep it" / "Discard": only once the draft is protected (or there is none to protect).
  async decisionGoOn(): Promise<void> {
    const action = this.state().decision;
    const draftable = this.draftable();
    if (!action || (draftable && !this.ctx.saveRoad.isProtected(draftable))) return;
    if (draftable?.kind === 'new') this.ui.openSidebar();
    await this.proceed(action);
  }

  async decisionSave(): Promise<void> {
    const action = this.state().decision;
    if (action && (await this.ctx.saveRoad.save()) && this.state().decision === action) await this.proceed(action);
  }

  decisionRetry(): Promise<boolean> {
    return this.ctx.saveRoad.flushDraft('manual-retry');
  }

  // The page goes away: a waiting window close stays open.
  dispose(): void {
    this.answerWindowClose('cancel');
  }

  // The open file left the recent list: it closes without asking; its draft stays kept.
  async forget(path: string): Promise<void> {
    if (this.state().document?.path !== path) return;
    await this.ctx.saveRoad.flushDraft('controlled-close');
    if (this.state().document?.path !== path) return;
    this.opener.supersede();
    this.reset();
  }

  // A file renamed or moved in the program. The open document keeps its content, edits and
  // save state under the new path: its edits are protected first, under the old one.
  async fileMoved(from: string, to: string): Promise<void> {
    this.ctx.viewState.move(from, to);
    moveReadingPosition(from, to);
    if (this.state().document?.path === from) {
      await this.ctx.saveRoad.flushDraft('switch-document');
      if (this.state().document?.path === from) {
        const moving = this.ctx.saveRoad.fileMoved(from, to);
        this.dispatch({ type: 'document-moved', from, path: to, documentId: documentIdentity(to, this.ctx.platform).documentId });
        return moving;
      }
    }
    return this.ctx.saveRoad.fileMoved(from, to);
  }

  // A new document begins in the editor (a click or typing on the home screen).
  startNewDocument(text = ''): void {
    if (!this.state().document) this.dispatch({ type: 'new-document-started', text });
  }

  editorChanged(text: string): void {
    if (text !== this.state().editorText) this.dispatch({ type: 'edited', text });
  }

  htmlSourceChanged(text: string): void {
    if (text !== this.state().htmlSource) this.dispatch({ type: 'html-source-edited', text });
  }

  // First change reported by a rendered HTML or Office view.
  viewDirty(): void {
    this.dispatch({ type: 'view-changed' });
  }

  // A rendered view shows what its file holds again.
  viewClean(): void {
    this.dispatch({ type: 'view-reverted' });
  }

  // A component that cannot be compiled or rendered is shown as source.
  componentFailed(): void {
    this.dispatch({ type: 'component-failed' });
  }

  toggleEdit(): void {
    this.dispatch({ type: 'edit-toggled' });
  }

  async toggleHtmlSource(): Promise<void> {
    const document = this.state().document;
    if (document?.kind !== 'html') return;
    if (this.state().htmlSource !== null) return this.leaveHtmlSource();
    const path = document.path;
    try {
      const fileText = await this.ctx.files.readTextFile(path);
      // In-place edits not yet saved are what the source shows.
      const rendered = this.state().htmlChanged ? (this.ctx.renderedHtml.current?.getHtml() ?? null) : null;
      if (rendered !== null) {
        this.dispatch({ type: 'html-source-entered', source: rendered, changed: true, baseText: this.state().baseText, recoveryOffer: null });
        return;
      }
      const identity = draftIdentity('html-source', path);
      const draft = await this.ctx.saveRoad.loadTextDraft(identity);
      if (this.state().document?.path !== path) return;
      const differs = draft !== null && draft.content !== fileText;
      if (draft && !differs) void this.ctx.saveRoad.deleteTextDraft(identity);
      this.dispatch({
        type: 'html-source-entered',
        source: differs ? draft!.content : fileText,
        changed: differs,
        baseText: draft?.baseContent ?? fileText,
        recoveryOffer: differs ? { draftContent: draft!.content, fileText } : null,
      });
    } catch (error) {
      if (this.state().document?.path === path) this.dispatch({ type: 'failed', path, text: openFailureText(path, error, this.ctx.t) });
    }
  }

  zoomBy(delta: number): void {
    this.dispatch({ type: 'zoom-stepped', delta });
  }

  zoomReset(): void {
    this.dispatch({ type: 'zoomed', zoom: 1 });
  }

  // A view that zooms by itself (CAD), taken over only while its file is still open.
  zoomTo(zoom: number, path: string): void {
    const document = this.state().document;
    if (document?.path !== path || document.kind !== 'cad') return;
    this.dispatch({ type: 'zoomed', zoom: Math.min(maxZoom('cad'), Math.max(MIN_ZOOM, zoom)) });
  }

  private async leaveHtmlSource(): Promise<void> {
    await this.ctx.saveRoad.flushDraft('switch-document');
    this.dispatch({ type: 'html-source-left' });
  }

  private state(): ShellState {
    return this.ctx.store.get();
  }

  private dispatch(event: DocumentEvent): void {
    this.ctx.store.dispatch(event);
  }

  // Unsaved changes whose latest revision source auto-save has not written.
  private changesOutsideFile(): boolean {
    const draftable = this.draftable();
    if (!hasUnsavedChanges(this.state(), draftable)) return false;
    return !draftable || draftable.revision !== this.state().autoSavedRevision;
  }

  private async leave(action: 'new' | 'close'): Promise<void> {
    if (!this.bypass && hasUnsavedChanges(this.state(), this.draftable())) {
      await this.ctx.saveRoad.flushDraft(action === 'new' ? 'switch-document' : 'controlled-close');
      if (this.changesOutsideFile()) return this.showDecision(action);
    }
    this.bypass = false;
    this.opener.supersede();
    this.reset();
  }

  private reset(): void {
    this.dispatch({ type: 'reset' });
    this.ctx.saveRoad.documentSwitched({ to: 'untitled' });
  }

  // A newer decision replaces an older one; a window close waiting on it is told "cancel".
  private showDecision(action: CloseAction): void {
    this.answerWindowClose('cancel');
    this.dispatch({ type: 'decision-shown', action });
  }

  private answerWindowClose(answer: CloseAnswer): void {
    const waiting = this.waitingWindowClose;
    this.waitingWindowClose = null;
    waiting?.(answer);
  }

  private async proceed(action: CloseAction): Promise<void> {
    this.dispatch({ type: 'decision-hidden' });
    if (action === 'window') return this.answerWindowClose('close');
    this.bypass = true;
    if (action !== 'open') return this.leave(action);
    const pending = this.pendingOpen;
    this.pendingOpen = null;
    if (pending) await this.open(pending.path, pending.options);
    else this.bypass = false;
  }
}

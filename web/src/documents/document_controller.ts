import type { DocumentContext } from './document_context';
import { openFailureText } from './failure_text';
import { draftIdentity, draftableState, hasUnsavedChanges, type DraftableState } from './draftable_state';
import { toggledEditMode } from './edit_modes';
import { DocumentOpener, type OpenOptions } from './open_document';
import type { CloseAction, ShellState } from './shell_state';
import { MIN_ZOOM, maxZoom, stepZoom } from './zoom';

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
    this.update({ decision: null });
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

  // A new document begins in the editor (a click on the home screen).
  startNewDocument(): void {
    if (!this.state().document) this.update({ started: true });
  }

  editorChanged(text: string): void {
    if (text === this.state().editorText) return;
    this.update({ editorText: text, autoSavedRevision: null });
    this.ctx.saveRoad.edited();
  }

  htmlSourceChanged(text: string): void {
    if (text === this.state().htmlSource) return;
    this.update({ htmlSource: text, htmlSourceChanged: true, autoSavedRevision: null });
    this.ctx.saveRoad.edited();
  }

  // First change reported by a rendered HTML or Office view.
  viewDirty(): void {
    const kind = this.state().document?.kind;
    this.update(kind === 'html' ? { htmlChanged: true } : { officeChanged: true });
    this.ctx.saveRoad.edited();
  }

  // A component that cannot be compiled or rendered is shown as source.
  componentFailed(): void {
    if (this.state().document?.kind === 'react') this.update({ reactSourceMode: true });
  }

  toggleEdit(): void {
    const patch = toggledEditMode(this.state());
    if (patch) this.update(patch);
  }

  async toggleHtmlSource(): Promise<void> {
    const document = this.state().document;
    if (document?.kind !== 'html') return;
    if (this.state().htmlSource !== null) return this.leaveHtmlSource();
    const path = document.path;
    try {
      const fileText = await this.ctx.files.readTextFile(path);
      const identity = draftIdentity('html-source', path);
      const draft = await this.ctx.saveRoad.loadTextDraft(identity);
      if (this.state().document?.path !== path) return;
      const differs = draft !== null && draft.content !== fileText;
      if (draft && !differs) void this.ctx.saveRoad.deleteTextDraft(identity);
      this.update({
        htmlSource: differs ? draft!.content : fileText,
        htmlSourceChanged: differs,
        baseText: draft?.baseContent ?? fileText,
        recoveryOffer: differs ? { draftContent: draft!.content, fileText } : null,
        htmlEditing: false,
      });
    } catch (error) {
      if (this.state().document?.path === path) this.update({ message: openFailureText(path, error, this.ctx.t) });
    }
  }

  zoomBy(delta: number): void {
    const kind = this.state().document?.kind ?? 'markdown';
    this.update((state) => ({ zoom: stepZoom(state.zoom, delta, kind) }));
  }

  zoomReset(): void {
    this.update({ zoom: 1 });
  }

  // A view that zooms by itself (CAD), taken over only while its file is still open.
  zoomTo(zoom: number, path: string): void {
    const document = this.state().document;
    if (document?.path !== path || document.kind !== 'cad') return;
    this.update({ zoom: Math.min(maxZoom('cad'), Math.max(MIN_ZOOM, zoom)) });
  }

  private async leaveHtmlSource(): Promise<void> {
    await this.ctx.saveRoad.flushDraft('switch-document');
    const state = this.state();
    if (state.htmlSource === null) return;
    const handBack = state.htmlSourceChanged
      ? { htmlSourceOverride: state.htmlSource, htmlHandBacks: state.htmlHandBacks + 1 }
      : {};
    this.update({ ...handBack, htmlSource: null, htmlSourceChanged: false });
  }

  private state(): ShellState {
    return this.ctx.store.get();
  }

  private update(patch: Partial<ShellState> | ((state: ShellState) => Partial<ShellState>)): void {
    this.ctx.store.update(patch);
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
    this.update({
      document: null,
      message: null,
      editorText: '',
      savedText: '',
      baseText: '',
      started: false,
      recoveryOffer: null,
      htmlEditing: false,
      htmlChanged: false,
      htmlSource: null,
      htmlSourceChanged: false,
      htmlSourceOverride: null,
      officeChanged: false,
    });
    this.ctx.saveRoad.documentSwitched({ to: 'untitled' });
  }

  // A newer decision replaces an older one; a window close waiting on it is told "cancel".
  private showDecision(action: CloseAction): void {
    this.answerWindowClose('cancel');
    this.update({ decision: action });
  }

  private answerWindowClose(answer: CloseAnswer): void {
    const waiting = this.waitingWindowClose;
    this.waitingWindowClose = null;
    waiting?.(answer);
  }

  private async proceed(action: CloseAction): Promise<void> {
    this.update({ decision: null });
    if (action === 'window') return this.answerWindowClose('close');
    this.bypass = true;
    if (action !== 'open') return this.leave(action);
    const pending = this.pendingOpen;
    this.pendingOpen = null;
    if (pending) await this.open(pending.path, pending.options);
    else this.bypass = false;
  }
}

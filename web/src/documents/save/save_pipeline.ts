import { errorText } from '../../bridge/command_error';
import { deleteDraft, type TextDraftKind } from './drafts';
import { textFingerprint } from '../../bridge/fingerprints';
import { TEXT_VIEW_KINDS, isReadOnlyText, type OpenedDocument } from '../opened_document';
import { fillPlaceholder } from '../../i18n/translate';
import { relocateLocalImages, type Relocation } from './relocate_images';
import { failureText, saveFailedNotice, type SaveConflict, type SaveCore } from './save_pipeline_context';
import { saveFailureText } from '../failure_text';
import type { SavePhase } from './save_state';
import type { ShellState } from '../shell_state';
import { storeAutoSaveSwitch, autoSaveSwitch } from './source_auto_save_switch';
import { defaultDocumentName, type UntitledDraftStore } from './untitled';
import { editModeOn } from '../edit_modes';
import { isOfficeDraftKind } from './office_drafts';
import { OfficeSave, type SaveSteps } from './office_save';


export interface SaveToken {
  documentId: string;
  operationId: number;
  previousPhase: SavePhase;
}

// The text a save of this kind writes: the HTML source, else the editor text.
export function localText(state: ShellState, kind: TextDraftKind): string {
  return kind === 'html-source' ? (state.htmlSource ?? '') : state.editorText;
}

// The draft kind of the open document when it is saved as text; null for every other document.
export function textSaveKind(state: ShellState): TextDraftKind | null {
  const { document } = state;
  if (!document || isReadOnlyText(document)) return null;
  if (TEXT_VIEW_KINDS.has(document.kind)) return document.kind as TextDraftKind;
  if (document.kind === 'html' && state.htmlSource !== null) return 'html-source';
  return null;
}

export interface UntitledSaving {
  store: UntitledDraftStore;
  // The untitled id on screen; remembered as deleted once it is saved.
  forget(id: string): void;
  recordOpened(path: string): void;
  documentIdOf(path: string): string;
}

// The explicit save: the edits are protected as a draft first, the file on disk must be
// the version they are based on, and the native safe write keeps a snapshot of the old file.
export class SavePipeline implements SaveSteps {
  private operations = 0;
  private readonly office: OfficeSave;

  constructor(
    private readonly core: SaveCore,
    private readonly untitled: UntitledSaving,
  ) {
    this.office = new OfficeSave(core, this);
  }

  private shell(): ShellState {
    return this.core.shell.get();
  }

  begin(): SaveToken {
    const { save } = this.core.road.get();
    const token = { documentId: save.documentId, operationId: ++this.operations, previousPhase: save.phase };
    this.core.dispatch({ type: 'save-start', documentId: token.documentId, operationId: token.operationId });
    this.core.road.update({ notice: null });
    return token;
  }

  finish(token: SaveToken, ok: boolean, savedDocumentId?: string): boolean {
    const { documentId, operationId } = token;
    if (ok) this.core.dispatch({ type: 'save-success', documentId, operationId, ...(savedDocumentId ? { savedDocumentId } : {}) });
    else this.core.dispatch({ type: 'save-failure', documentId, operationId });
    return ok;
  }

  // Nothing to write: the phase returns to what it was.
  cancel(token: SaveToken): false {
    this.core.dispatch({ type: 'save-cancel', documentId: token.documentId, operationId: token.operationId, phase: token.previousPhase });
    return false;
  }

  stillFor(token: SaveToken): boolean {
    return this.core.road.get().save.documentId === token.documentId;
  }

  // Nothing was edited while writing.
  savedRevision(token: SaveToken): boolean {
    const { save } = this.core.road.get();
    return save.documentId === token.documentId && save.operationId === token.operationId && save.revision === save.savingRevision;
  }

  async save(): Promise<boolean> {
    const state = this.shell();
    if (!state.document) return this.saveNew();
    if (isReadOnlyText(state.document)) {
      this.core.log('save BLOCKED: non-UTF-8 source');
      return false;
    }
    const kind = textSaveKind(state);
    if (kind) return this.saveText(kind);
    if (isOfficeDraftKind(state.document.kind)) return editModeOn(state) ? this.office.save(state.document.kind) : false;
    return state.document.kind === 'html' && state.htmlChanged ? this.saveRenderedHtml() : false;
  }

  // In-place HTML edits: written only over the text read at open or at the last save, so that
  // another program's change is never overwritten; a conflict keeps the edits on the page.
  private async saveRenderedHtml(): Promise<boolean> {
    const { path } = this.shell().document!;
    const token = this.begin();
    try {
      const view = this.core.renderedHtml.current;
      const content = view?.getHtml() ?? null;
      if (!view || content === null) {
        this.core.log('save SKIPPED: html view not loaded');
        return this.finish(token, false);
      }
      const expected = this.shell().baseText;
      if (content !== expected && (await this.writeChecked(path, content, expected)) === 'conflict') {
        if (this.stillFor(token)) this.core.road.update({ notice: this.core.t('htmlSaveConflict') });
        return this.finish(token, false);
      }
      if (this.stillFor(token)) {
        view.saved(content);
        this.core.shell.dispatch({ type: 'rendered-html-saved', content, fingerprint: textFingerprint(content) });
        this.core.edited?.('html');
      }
      return this.finish(token, true);
    } catch (error) {
      this.core.log('save FAILED: html ::', errorText(error));
      if (this.stillFor(token)) this.core.road.update({ notice: failureText(this.core.t, saveFailureText(path, error, this.core.t)) });
      return this.finish(token, false);
    }
  }

  private async saveText(kind: TextDraftKind): Promise<boolean> {
    const { path } = this.shell().document!;
    const token = this.begin();
    try {
      if (!(await this.core.flushDraft('explicit-save'))) throw new Error(this.core.t('draftNotProtected'));
      const content = localText(this.shell(), kind);
      const disk = await this.verifyDiskBeforeSave(path, token.documentId, kind);
      if (disk === null || !this.stillFor(token)) return this.finish(token, false);
      if (!(await this.safeWriteText({ path, documentId: token.documentId, kind, content, expectedContent: disk }))) {
        return this.finish(token, false);
      }
      this.core.road.update({ conflict: null, permission: null });
      if (!this.stillFor(token)) return this.finish(token, true);
      this.written(kind, content);
      this.core.edited?.(this.shell().document?.kind ?? kind);
      this.core.rearmAutoSave();
      // A draft that protects text typed during the write stays.
      if (this.savedRevision(token)) {
        await deleteDraft(path, kind, this.core.drafts);
      }
      // A save that resolved a conflict lifts the pause it put on auto-save.
      const { autoSaveOn, autoSavePhase } = this.core.road.get();
      if (kind !== 'markdown') this.core.road.update({ autoSavePhase: autoSaveOn ? 'saved' : 'off' });
      else if (autoSavePhase === 'paused') this.core.road.update({ autoSavePhase: autoSaveOn ? 'idle' : 'off' });
      return this.finish(token, true);
    } catch (error) {
      this.core.log(`save FAILED: ${kind} ::`, errorText(error));
      if (this.stillFor(token)) this.core.road.update(saveFailedNotice(this.core.t, path, error));
      return this.finish(token, false);
    }
  }

  // The file now holds `content`: it is the new base, and the revision's fingerprint follows
  // so that a later refresh does not take the user's own save for another program's change.
  written(kind: TextDraftKind, content: string): void {
    this.core.shell.dispatch({ type: 'saved', kind, content, fingerprint: textFingerprint(content) });
  }

  // The disk text when the save may go on; null once a conflict has been raised instead.
  async verifyDiskBeforeSave(path: string, documentId: string, kind: TextDraftKind): Promise<string | null> {
    const { permission, save } = this.core.road.get();
    this.core.road.update({ permission: null });
    const valid = permission?.documentId === documentId && permission.path === path && permission.issuedDraftRevision === save.revision;
    const disk = await this.core.files.readTextFile(path);
    if (valid) {
      if (textFingerprint(disk) === permission.observedFingerprint && disk === permission.expectedContent) return disk;
    } else if (disk === this.shell().baseText) {
      this.core.road.update({ conflict: null });
      this.core.rearmAutoSave();
      return disk;
    }
    this.raiseConflict({ documentId, path, kind, diskText: disk });
    return null;
  }

  // True when written, false when a conflict was raised; throws when the write failed or
  // could not be verified.
  async safeWriteText(write: { path: string; documentId: string; kind: TextDraftKind; content: string; expectedContent: string }): Promise<boolean> {
    if ((await this.writeChecked(write.path, write.content, write.expectedContent)) === 'written') return true;
    const disk = await this.core.files.readTextFile(write.path);
    this.raiseConflict({ documentId: write.documentId, path: write.path, kind: write.kind, diskText: disk });
    return false;
  }

  // The safe write; after a durability warning the file must read back as written.
  private async writeChecked(path: string, content: string, expectedContent: string): Promise<'written' | 'conflict'> {
    const { files } = this.core;
    const result = await files.safeWriteTextFile(path, content, expectedContent);
    if (result.outcome === 'conflict') return 'conflict';
    if (result.durabilityWarning !== null && (await files.readTextFile(path)) !== content) {
      throw new Error(this.core.t('writeNotVerified'));
    }
    return 'written';
  }

  raiseConflict(raise: { documentId: string; path: string; kind: TextDraftKind; diskText: string }): SaveConflict {
    const draftRevision = this.core.road.get().save.revision;
    const observedFingerprint = textFingerprint(raise.diskText);
    const conflict: SaveConflict = {
      documentId: raise.documentId,
      path: raise.path,
      kind: raise.kind,
      observedContent: raise.diskText,
      observedFingerprint,
      draftRevision,
      conflictId: `${raise.documentId}:${draftRevision}:${observedFingerprint}`,
      keptLocal: false,
    };
    this.core.road.update({ conflict, autoSavePhase: 'paused' });
    this.core.rearmAutoSave();
    return conflict;
  }

  // A new document becomes a Markdown file at a path the user chooses.
  private async saveNew(): Promise<boolean> {
    const text = this.shell().editorText;
    const path = await this.core.files
      .chooseSavePath(defaultDocumentName(text, this.core.t('untitledDoc')), [{ name: 'Markdown', extensions: ['md'] }])
      .catch(() => null);
    if (!path) return false;
    try {
      return await this.saveMarkdownToPath(path);
    } catch (error) {
      this.core.road.update({ notice: failureText(this.core.t, saveFailureText(path, error, this.core.t)) });
      return false;
    }
  }

  // An HTML page written to another path, which then is the open document with nothing
  // left to save; throws when the write failed.
  async saveHtmlToPath(path: string, html: string): Promise<boolean> {
    const previous = this.shell().document!;
    const token = this.begin();
    try {
      await this.core.files.writeTextFile(path, html);
      if (!this.stillFor(token)) return this.finish(token, false);
      await deleteDraft(previous.path, 'html-source', this.core.drafts);
      await deleteDraft(path, 'html-source', this.core.drafts);
      const documentId = this.untitled.documentIdOf(path);
      this.core.road.update({ conflict: null, permission: null });
      this.core.renderedHtml.current?.saved(html);
      this.core.shell.dispatch({
        type: 'html-saved-as',
        document: { path, kind: 'html', content: '', revision: { documentId, fingerprint: textFingerprint(html), generation: 1, requestId: `save:${token.operationId}` } },
        content: html,
      });
      this.untitled.recordOpened(path);
      return this.finish(token, true, documentId);
    } catch (error) {
      this.core.log('save FAILED: html ::', errorText(error));
      this.finish(token, false);
      throw error;
    }
  }

  // The editor's text, with an open Markdown file's pictures taken along to a Markdown target.
  private async markdownFor(path: string, previous: OpenedDocument | null): Promise<Relocation> {
    const text = this.shell().editorText;
    if (previous?.kind !== 'markdown' || !/\.(?:md|markdown)$/i.test(path)) return { text, failed: 0 };
    return relocateLocalImages(text, previous.path, path, (docPath, source) => this.core.files.copyMarkdownAsset(docPath, source));
  }

  // The editor's Markdown written to `path`, which becomes the open document; throws when
  // the write failed, answers false when the document changed meanwhile.
  async saveMarkdownToPath(path: string): Promise<boolean> {
    const previous = this.shell().document;
    const token = this.begin();
    try {
      const { text, failed } = await this.markdownFor(path, previous);
      await this.core.files.writeTextFile(path, text);
      if (!this.stillFor(token)) return this.finish(token, false);
      if (!previous) {
        const id = token.documentId.slice('new:'.length);
        this.untitled.forget(id);
        void this.untitled.store.delete(id);
      } else if (previous.kind === 'markdown') {
        await deleteDraft(previous.path, 'markdown', this.core.drafts);
      }
      await deleteDraft(path, 'markdown', this.core.drafts);
      const documentId = this.untitled.documentIdOf(path);
      this.core.road.update({ conflict: null, permission: null });
      const on = autoSaveSwitch(path, previous ? 'external' : 'tiru-created');
      if (!previous && !storeAutoSaveSwitch(path, on)) this.core.road.update({ autoSaveOn: true, autoSavePhase: 'idle' });
      else this.core.road.update({ autoSaveOn: on, autoSavePhase: on ? 'idle' : 'off' });
      this.core.shell.dispatch({
        type: 'saved-as-new',
        document: {
          path,
          kind: 'markdown',
          content: text,
          encoding: 'UTF-8',
          revision: { documentId, fingerprint: textFingerprint(text), generation: 1, requestId: `save:${token.operationId}` },
        },
      });
      this.untitled.recordOpened(path);
      if (failed > 0) this.core.road.update({ notice: fillPlaceholder(this.core.t('imageAssetsPartiallySaved'), 'n', failed) });
      return this.finish(token, true, documentId);
    } catch (error) {
      this.core.log('save FAILED: markdown ::', errorText(error));
      this.finish(token, false);
      throw error;
    }
  }
}

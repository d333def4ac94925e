import { errorText } from '../../bridge/command_error';
import { textFingerprint } from '../../bridge/fingerprints';
import { failureText, type SaveConflict, type SaveCore } from './save_pipeline_context';
import { localText, type SavePipeline } from './save_pipeline';
import type { DraftFlushReason } from './save_road';
import { saveCopyElsewhere } from './save_copy';

// The four answers to a file that another program changed under unsaved edits. Each
// protects the draft first; a failing read or write leaves the conflict as it was.
export class ConflictActions {
  constructor(
    private readonly core: SaveCore,
    private readonly pipeline: SavePipeline,
  ) {}

  // The conflict on screen while the save state is still for its document.
  private current(): SaveConflict | null {
    const { conflict, save } = this.core.road.get();
    return conflict && conflict.documentId === save.documentId ? conflict : null;
  }

  private stillOn(conflict: SaveConflict): boolean {
    return this.current()?.conflictId === conflict.conflictId && this.core.shell.get().document?.path === conflict.path;
  }

  private async protect(reason: DraftFlushReason, refusal: string): Promise<boolean> {
    if (await this.core.flushDraft(reason)) return true;
    this.core.road.update({ notice: failureText(this.core.t, refusal) });
    return false;
  }

  private fail(error: unknown): void {
    this.core.road.update({ notice: failureText(this.core.t, errorText(error)) });
  }

  async keepLocal(): Promise<void> {
    const conflict = this.current();
    if (!conflict || !(await this.protect('conflict-keep-local', this.core.t('draftNotProtected')))) return;
    if (!this.stillOn(conflict)) return;
    this.core.road.update({ conflict: { ...conflict, keptLocal: true }, autoSavePhase: 'paused', notice: null });
    this.core.rearmAutoSave();
    this.core.shell.dispatch({ type: 'message-cleared' });
  }

  async loadDisk(): Promise<void> {
    const conflict = this.current();
    if (!conflict || !(await this.protect('conflict-load-disk', this.core.t('draftNotProtectedNoLoad')))) return;
    let disk: string;
    try {
      disk = await this.core.files.readTextFile(conflict.path);
    } catch (error) {
      return this.fail(error);
    }
    if (!this.stillOn(conflict)) return;
    const { autoSaveOn } = this.core.road.get();
    this.core.road.update({ conflict: null, permission: null, notice: null, autoSavePhase: autoSaveOn ? 'idle' : 'off' });
    this.core.dispatch({ type: 'switch-document', documentId: conflict.documentId, phase: 'clean' });
    this.core.shell.dispatch({
      type: 'disk-loaded',
      kind: conflict.kind,
      text: disk,
      fingerprint: textFingerprint(disk),
      requestId: `conflict-load:${conflict.conflictId}`,
    });
  }

  async saveCopy(): Promise<void> {
    const conflict = this.current();
    if (!conflict) return;
    const written = await saveCopyElsewhere(this.core, {
      path: conflict.path,
      content: () => localText(this.core.shell.get(), conflict.kind),
      stillOn: () => this.stillOn(conflict),
      reason: 'conflict-save-copy',
    });
    if (written) this.core.road.update({ notice: null });
  }

  // Allowed once, and only for the exact disk version the user saw.
  async overwrite(): Promise<void> {
    const conflict = this.current();
    if (!conflict) return;
    this.core.road.update({
      permission: {
        conflictId: conflict.conflictId,
        documentId: conflict.documentId,
        path: conflict.path,
        observedFingerprint: conflict.observedFingerprint,
        expectedContent: conflict.observedContent,
        issuedDraftRevision: conflict.draftRevision,
      },
    });
    await this.pipeline.save();
  }
}

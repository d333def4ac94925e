import { fillPlaceholder, type Lookup } from '../../i18n/translate';
import { isOfficeKind } from '../edit_modes';
import type { TextDraftKind } from './drafts';
import { failureText, saveFailedNotice, type SaveCore } from './save_pipeline_context';
import { localText, textSaveKind, type SavePipeline } from './save_pipeline';
import type { ShellState } from '../shell_state';

export const AUTO_SAVE_DELAY_MS = 1_500;

interface AutoSaveRun {
  path: string;
  documentId: string;
  kind: TextDraftKind;
  revision: number;
  content: string;
}

// The run that the state asks for now: the file's edited text when the switch is on, no
// conflict is shown and the text differs from what the file holds; else null.
export function autoSaveRunFor(state: ShellState, on: boolean, conflictShown: boolean, documentId: string, revision: number): AutoSaveRun | null {
  const kind = textSaveKind(state);
  if (!on || conflictShown || !kind || !state.document) return null;
  if (kind === 'html-source' ? !state.htmlSourceChanged : state.editorText === state.savedText) return null;
  return { path: state.document.path, documentId, kind, revision, content: localText(state, kind) };
}

// Writes the edited source into its file a while after the last change, through the same
// protected draft and conflict-checked safe write as the explicit save; runs never overlap.
export class SourceAutoSave {
  private timer: ReturnType<typeof setTimeout> | null = null;
  private queue: Promise<void> = Promise.resolve();

  constructor(
    private readonly core: SaveCore,
    private readonly pipeline: SavePipeline,
  ) {}

  // Re-run after every change that matters: cancels the timer and arms a new one when due.
  rearm(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    const { autoSaveOn, conflict, save } = this.core.road.get();
    // Edits the editor has not handed over arm the timer once they are.
    if (this.core.shell.get().textPending) return;
    const run = autoSaveRunFor(this.core.shell.get(), autoSaveOn, conflict !== null, save.documentId, save.revision);
    if (!run) return;
    this.core.road.update({ autoSavePhase: 'idle' });
    this.timer = setTimeout(() => {
      this.timer = null;
      this.queue = this.queue.then(() => this.run(run)).catch(() => undefined);
    }, AUTO_SAVE_DELAY_MS);
  }

  dispose(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  private same(run: AutoSaveRun): boolean {
    return this.core.road.get().save.documentId === run.documentId && this.core.shell.get().document?.path === run.path;
  }

  private failed(detail: string): void {
    this.core.road.update({ autoSavePhase: 'failed', notice: failureText(this.core.t, detail) });
  }

  private async run(run: AutoSaveRun): Promise<void> {
    if (this.core.shell.get().document?.path !== run.path || !this.core.road.get().autoSaveOn) return;
    if (!(await this.core.flushDraft('source-autosave'))) return this.failed(this.core.t('draftNotProtectedNoAutoSave'));
    if (!this.same(run)) return;
    this.core.road.update({ autoSavePhase: 'saving' });
    try {
      const result = await this.core.files.safeWriteTextFile(run.path, run.content, this.core.shell.get().baseText);
      if (!this.same(run)) return;
      if (result.outcome === 'conflict') {
        const disk = await this.core.files.readTextFile(run.path);
        if (this.same(run)) this.pipeline.raiseConflict({ documentId: run.documentId, path: run.path, kind: run.kind, diskText: disk });
        return;
      }
      const warned = result.durabilityWarning !== null;
      if (warned && (await this.core.files.readTextFile(run.path)) !== run.content) return this.failed(this.core.t('writeNotVerified'));
      if (!this.same(run)) return;
      this.pipeline.written(run.kind, run.content);
      if (this.core.road.get().save.revision !== run.revision) {
        this.core.road.update({ autoSavePhase: 'idle' });
        return;
      }
      this.core.shell.dispatch({ type: 'auto-saved', kind: run.kind, revision: run.revision });
      this.core.road.update({ autoSavePhase: warned ? 'warning' : 'saved', protection: 'idle', notice: null });
      this.core.dispatch({ type: 'source-autosave-success', documentId: run.documentId, revision: run.revision });
    } catch (error) {
      if (this.same(run)) this.core.road.update({ autoSavePhase: 'failed', ...saveFailedNotice(this.core.t, run.path, error) });
    }
  }
}

// Why the switch cannot be turned on for the open document; null when it can.
export function autoSaveDisabledReason(state: ShellState, t: Lookup): string | null {
  const { document } = state;
  if (!document) return t('autoSaveNeedsFile');
  if (document.encoding === 'binary') return t('binaryReadOnlyAutoSave');
  if (document.encoding && document.encoding !== 'UTF-8') {
    return fillPlaceholder(t('encodingReadOnlyAutoSave'), 'enc', document.encoding === 'GB18030' ? 'GBK' : document.encoding);
  }
  if (document.kind === 'html' && state.htmlSource === null) {
    return t('autoSaveNeedsHtmlSource');
  }
  if (isOfficeKind(document.kind)) return t('autoSaveNoOffice');
  if (!textSaveKind(state)) return t('autoSaveViewOnly');
  return null;
}

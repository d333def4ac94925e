import { errorText } from '../../bridge/command_error';
import { baseName, extensionOf } from '../paths';
import { failureText, type SaveCore } from './save_pipeline_context';
import type { DraftFlushReason } from './save_road';
import { localText, textSaveKind } from './save_pipeline';

export interface CopyRequest {
  // The file the copy is of: it names the proposal and its filter, and is never written.
  path: string;
  // The user's text, read once the draft is protected.
  content(): string;
  // The document the copy was asked for is still the one on screen.
  stillOn(): boolean;
  reason: DraftFlushReason;
}

// The user's text written to a file they choose, the draft protected first; the open file is
// left as it is. True once written; a failure becomes the notice.
export async function saveCopyElsewhere(core: SaveCore, request: CopyRequest): Promise<boolean> {
  if (!(await core.flushDraft(request.reason))) {
    core.road.update({ notice: failureText(core.t, core.t('draftNotProtectedNoCopy')) });
    return false;
  }
  const extension = extensionOf(request.path);
  const filters = extension ? [{ name: extension.toUpperCase(), extensions: [extension] }] : [];
  const target = await core.files.chooseSavePath(baseName(request.path), filters).catch(() => null);
  if (!target || !request.stillOn()) return false;
  try {
    await core.files.writeTextFile(target, request.content());
    return true;
  } catch (error) {
    core.road.update({ notice: failureText(core.t, errorText(error)) });
    return false;
  }
}

// "Save a copy…" under a failed save: the open text document's edits written elsewhere.
export async function saveOpenTextCopy(core: SaveCore): Promise<void> {
  const state = core.shell.get();
  const kind = textSaveKind(state);
  if (!state.document || !kind) return;
  const { path } = state.document;
  const { documentId } = core.road.get().save;
  const written = await saveCopyElsewhere(core, {
    path,
    content: () => localText(core.shell.get(), kind),
    stillOn: () => core.shell.get().document?.path === path && core.road.get().save.documentId === documentId,
    reason: 'save-copy',
  });
  if (written) core.road.update({ notice: null, copyNotice: null });
}

import { errorText } from '../../bridge/command_error';
import type { I18nKey } from '../../i18n/dictionary';
import { fillPlaceholder } from '../../i18n/translate';
import { isPackageEditor, isWorkbookEditor, WorkbookWriteRefusal } from '../office_edits';
import { extensionOf } from '../paths';
import { readerFailureText } from '../reader_failures';
import { deleteBinaryDraft, type OfficeDraftKind, type ProtectedBinaryDraft } from './office_drafts';
import { failureText, type SaveCore } from './save_pipeline_context';
import type { SaveToken } from './save_pipeline';

// The steps of one save operation, shared with the text saves.
export interface SaveSteps {
  begin(): SaveToken;
  finish(token: SaveToken, ok: boolean): boolean;
  cancel(token: SaveToken): false;
  stillFor(token: SaveToken): boolean;
  savedRevision(token: SaveToken): boolean;
}

// What one Office save writes: the package, the bytes the file must still hold, and where
// they came from.
interface OfficeWrite {
  bytes: Uint8Array;
  expected: Uint8Array;
  // The view's commit, which it must confirm once written; false for a restored draft alone.
  fromView: boolean;
  // PowerPoint edits that found no safe place: the rest is written, the save is incomplete.
  failed: number;
}

const BASELINE_TEXT: Record<OfficeDraftKind, I18nKey> = {
  docx: 'saveWordBaselineFailed',
  pptx: 'savePowerPointBaselineFailed',
  sheet: 'saveExcelBaselineFailed',
};

class OfficeSaveStop extends Error {}

// An Office document is never re-serialised by the page: the view hands over a package in
// which only the edited members changed, and the native safe write puts it over exactly
// the bytes the edits started from, keeping those as a snapshot.
export class OfficeSave {
  constructor(
    private readonly core: SaveCore,
    private readonly steps: SaveSteps,
  ) {}

  async save(kind: OfficeDraftKind): Promise<boolean> {
    const { path } = this.core.shell.get().document!;
    const token = this.steps.begin();
    const draft = this.restoredDraft(path, kind);
    try {
      const write = kind === 'sheet' ? await this.workbook(path, draft) : await this.package(kind, draft);
      if (!write) {
        if (this.steps.stillFor(token) && this.steps.savedRevision(token)) this.core.shell.dispatch({ type: 'view-reverted' });
        return this.steps.cancel(token);
      }
      this.core.road.update({ busy: true });
      const result = await this.core.files.safeWriteBinaryFile(path, write.bytes, write.expected);
      if (result.outcome === 'conflict') throw new OfficeSaveStop(this.core.t(kind === 'sheet' ? 'sheetSaveConflict' : 'officeSaveConflict'));
      let done = true;
      if (this.steps.stillFor(token)) {
        const editor = this.core.office.current;
        if (write.fromView && !editor?.acceptSavedBytes(write.bytes)) throw new Error(this.core.t(BASELINE_TEXT[kind]));
        done = write.failed === 0;
        this.core.road.update({ notice: done ? null : fillPlaceholder(this.core.t('savePartialText'), 'n', write.failed) });
        if (draft) {
          await deleteBinaryDraft(path, kind, this.core.drafts);
          this.core.shell.dispatch({ type: 'office-draft-used' });
        }
      }
      if (done && this.steps.stillFor(token)) this.core.edited?.(kind);
      if (done && this.steps.savedRevision(token)) this.core.shell.dispatch({ type: 'view-reverted' });
      return this.steps.finish(token, done);
    } catch (error) {
      const shownAsItStands = error instanceof OfficeSaveStop || error instanceof WorkbookWriteRefusal;
      if (!(error instanceof OfficeSaveStop)) this.core.log(`save FAILED: ${kind} ::`, errorText(error));
      const text = shownAsItStands ? error.message : failureText(this.core.t, readerFailureText(errorText(error), this.core.t));
      if (this.steps.stillFor(token)) this.core.road.update({ notice: text });
      return this.steps.finish(token, false);
    } finally {
      this.core.road.update({ busy: false });
    }
  }

  private restoredDraft(path: string, kind: OfficeDraftKind): ProtectedBinaryDraft | null {
    const draft = this.core.shell.get().officeDraft;
    return draft && draft.kind === kind && draft.path === path.normalize('NFC') ? draft : null;
  }

  // Word and PowerPoint: the view's commit, else the restored draft; null when neither has
  // anything to write.
  private async package(kind: OfficeDraftKind, draft: ProtectedBinaryDraft | null): Promise<OfficeWrite | null> {
    const editor = this.core.office.current;
    const result = isPackageEditor(editor) ? await editor.commitEdits(false) : null;
    if (!result && !draft) return null;
    if (kind === 'docx' && result && result.failed > 0) {
      throw new OfficeSaveStop(fillPlaceholder(this.core.t('saveUnsafeText'), 'n', result.failed));
    }
    return {
      bytes: result ? result.bytes : draft!.contentBytes.slice(),
      expected: draft ? draft.baseBytes.slice() : result!.baseBytes,
      fromView: result !== null,
      failed: result?.failed ?? 0,
    };
  }

  private async workbook(path: string, draft: ProtectedBinaryDraft | null): Promise<OfficeWrite> {
    const editor = this.core.office.current;
    const written = isWorkbookEditor(editor) ? await editor.getXlsxBytes(extensionOf(path), false) : null;
    const bytes = written ?? draft?.contentBytes.slice() ?? null;
    const expected = draft?.baseBytes.slice() ?? (isWorkbookEditor(editor) ? editor.getOriginalBytes() : null);
    if (!bytes || !expected) throw new OfficeSaveStop(this.core.t('saveSheetDataMissing'));
    return { bytes, expected, fromView: written !== null, failed: 0 };
  }
}

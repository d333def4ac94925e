// Save as: writes the open (or new) document to another file, in its own format or converted,
// then opens the result. Converted targets and copies are plain writes; a target that is the
// open document itself goes through the ordinary save, with its conflict check and snapshot.
import type { SaveTarget } from '../bridge/commands/records';
import type { DialogFilter } from '../bridge/plugins';
import { errorText } from '../bridge/command_error';
import { baseName, extensionOf } from '../documents/paths';
import { Store } from '../documents/store';
import { fillPlaceholder, type Lookup } from '../i18n/translate';
import { conversionFailureText } from './conversion_failures';
import { checkExportLoss, exportLossTarget } from './export_loss_check';
import { exportLossGate, exportRequestKey, initialExportLossGate, mayProceed, type ExportLossGateEvent, type ExportLossGateState } from './export_loss_gate';
import { SAVE_COPY } from './save_as_matrix';
import { produce, type ProducerServices, type SaveAsSource } from './save_as_producers';

export type SaveAsOutcome =
  | { status: 'written'; path: string }
  // The loss dialog is asking; nothing was written.
  | { status: 'needs-confirmation' }
  | { status: 'cancelled' }
  | { status: 'refused'; text: string }
  | { status: 'failed'; text: string };

export interface SaveAsRequest {
  ext: string;
  presetPath?: string | null;
  // Whether the written file is opened; by default only when the user chose where it went.
  openAfter?: boolean;
}

export interface SaveAsState {
  busy: boolean;
  loss: ExportLossGateState;
}

export interface SaveAsDeps extends ProducerServices {
  // The open document's source, or null when there is nothing to save.
  source(): SaveAsSource | null;
  // The save state's document and revision, for the loss dialog's request key.
  saveRevision(): { documentId: string; revision: number };
  documentIdOf(path: string): string;
  // The ordinary save of the open document.
  saveOpenDocument(): Promise<boolean>;
  writeTextFile(path: string, content: string): Promise<unknown>;
  writeBinaryFile(path: string, data: Uint8Array): Promise<unknown>;
  writeBase64File(path: string, data: string): Promise<unknown>;
  copyFileTo(src: string, dst: string): Promise<unknown>;
  // The native save panel; rejects when it is not available.
  nativeSaveDialog(defaultName: string): Promise<string | null>;
  // The framework's save dialog.
  saveDialog(defaultPath: string, filters: DialogFilter[]): Promise<string | null>;
  // Whether a file is there, read-only, and where its links lead.
  inspectTarget(path: string): Promise<SaveTarget>;
  // Asks before replacing a file the save dialog did not confirm.
  confirmReplace(path: string): Promise<boolean>;
  open(path: string): Promise<unknown>;
  message(text: string | null): void;
  convertReported(from: string, to: string): void;
  log(...values: unknown[]): void;
  t: Lookup;
}

const FORMAT_WORDS: Record<string, string> = { markdown: 'md', htm: 'html', text: 'txt' };
const formatWord = (word: string) => (Object.hasOwn(FORMAT_WORDS, word) ? FORMAT_WORDS[word]! : word);

// A chosen path without the target's extension gets it.
export function withExtension(path: string, ext: string): string {
  return extensionOf(path) === ext.toLowerCase() ? path : `${path}.${ext}`;
}

// The file's name without its extension; "Untitled" for a new document or a bare extension.
function baseNameOf(path: string | null, t: Lookup): string {
  if (!path) return t('untitledBase');
  const name = baseName(path);
  const dot = name.lastIndexOf('.');
  const stem = dot > 0 ? name.slice(0, dot) : name;
  return stem || t('untitledBase');
}

export class SaveAs {
  readonly state = new Store<SaveAsState>({ busy: false, loss: initialExportLossGate });

  constructor(private readonly deps: SaveAsDeps) {}

  lossEvent(event: ExportLossGateEvent): void {
    this.state.update((state) => ({ loss: exportLossGate(state.loss, event) }));
  }

  // "Continue export": the confirmed request runs again.
  continueAfterLoss(): Promise<SaveAsOutcome> | null {
    const dialog = this.state.get().loss.dialog;
    if (!dialog) return null;
    this.lossEvent({ type: 'continued' });
    return this.run({ ext: dialog.extension, presetPath: dialog.presetPath });
  }

  async run(request: SaveAsRequest): Promise<SaveAsOutcome> {
    const { deps } = this;
    const { ext } = request;
    deps.message(null);
    const source = deps.source();
    if (!source) return { status: 'cancelled' };
    if (!this.lossChecked(source, request)) return { status: 'needs-confirmation' };
    try {
      if (ext === SAVE_COPY) return await this.copy(source, request);
      const destination = request.presetPath ?? (await this.chooseDestination(source, ext));
      if (!destination) return { status: 'cancelled' };
      const outcome = await this.write(source, request, destination);
      if (outcome.status !== 'written') return outcome;
      const from = formatWord(source.extension || source.kind);
      const to = formatWord(ext);
      if (from !== to) deps.convertReported(from, to);
      return outcome;
    } catch (error) {
      const text = conversionFailureText(errorText(error), deps.t);
      deps.log('saveAs FAILED:', source.kind, '→', ext, '::', text);
      deps.message(deps.t('saveAsFailed') + text);
      return { status: 'failed', text };
    } finally {
      this.busy(false);
    }
  }

  private busy(busy: boolean): void {
    if (this.state.get().busy !== busy) this.state.update({ busy });
  }

  // Markdown to HTML or text asks once per document revision and target before it loses
  // rich blocks; any other request passes.
  private lossChecked(source: SaveAsSource, request: SaveAsRequest): boolean {
    const target = exportLossTarget(request.ext);
    if (source.kind !== 'markdown' || !target) return true;
    const { documentId, revision } = this.deps.saveRevision();
    this.lossEvent({
      type: 'requested',
      request: {
        requestKey: exportRequestKey(documentId, revision, request.ext),
        extension: request.ext,
        presetPath: request.presetPath ?? null,
        losses: checkExportLoss(source.editorText, target).losses,
      },
    });
    return mayProceed(this.state.get().loss);
  }

  private async chooseDestination(source: SaveAsSource, ext: string): Promise<string | null> {
    const name = `${baseNameOf(source.path, this.deps.t)}.${ext}`;
    const chosen = await this.deps.nativeSaveDialog(name).catch(() => this.deps.saveDialog(name, []));
    if (!chosen) return null;
    const destination = withExtension(chosen, ext);
    // The dialog confirmed replacing the name it was given, not the one with the extension added.
    if (destination !== chosen && (await this.deps.inspectTarget(destination)).exists && !(await this.deps.confirmReplace(destination))) return null;
    return destination;
  }

  private async copy(source: SaveAsSource, request: SaveAsRequest): Promise<SaveAsOutcome> {
    const { deps } = this;
    const src = source.path;
    if (!src) return { status: 'cancelled' };
    const filters = source.extension ? [{ name: source.extension.toUpperCase(), extensions: [source.extension] }] : [];
    const destination = request.presetPath ?? (await deps.saveDialog(baseName(src), filters));
    if (!destination) return { status: 'cancelled' };
    const target = await deps.inspectTarget(destination);
    if (target.readOnly) return this.refuseReadOnly(destination);
    this.busy(true);
    try {
      await deps.copyFileTo(src, destination);
    } catch (error) {
      const text = errorText(error);
      deps.message(deps.t('saveCopyFailed') + text);
      return { status: 'failed', text };
    }
    this.busy(false);
    await this.openResult(source, destination, request, false);
    return { status: 'written', path: destination };
  }

  private async write(source: SaveAsSource, request: SaveAsRequest, destination: string): Promise<SaveAsOutcome> {
    const { deps } = this;
    const { ext } = request;
    const target = await deps.inspectTarget(destination);
    // The open document itself: the ordinary save, never a plain write over it. A view that
    // writes its own document (the CAD view) has no ordinary save and writes it itself.
    if (!source.view && (await this.isOpenDocument(source, destination, target))) {
      const saved = await deps.saveOpenDocument();
      return saved ? { status: 'written', path: source.path! } : { status: 'failed', text: '' };
    }
    if (target.readOnly) return this.refuseReadOnly(destination);
    this.busy(true);
    const produced = await produce(ext, source, destination, deps);
    if ('refused' in produced) {
      deps.message(produced.refused);
      return { status: 'refused', text: produced.refused };
    }
    if ('text' in produced) await deps.writeTextFile(destination, produced.text);
    else if ('bytes' in produced) await deps.writeBinaryFile(destination, produced.bytes);
    else if ('base64' in produced) await deps.writeBase64File(destination, produced.base64);
    else if ('copy' in produced) await deps.copyFileTo(source.path!, destination);
    produced.after?.();
    this.busy(false);
    await this.openResult(source, destination, request, 'wrote' in produced && produced.wrote === 'open-document');
    return { status: 'written', path: destination };
  }

  // The same path, or one whose links lead to the open file.
  private async isOpenDocument(source: SaveAsSource, destination: string, target: SaveTarget): Promise<boolean> {
    const { documentIdOf } = this.deps;
    if (!source.path) return false;
    if (documentIdOf(destination) === documentIdOf(source.path)) return true;
    if (!target.exists) return false;
    const open = await this.deps.inspectTarget(source.path);
    return documentIdOf(open.resolvedPath) === documentIdOf(target.resolvedPath);
  }

  // The plain writes would make a read-only file writable: such a target is never replaced.
  private refuseReadOnly(destination: string): SaveAsOutcome {
    const text = fillPlaceholder(this.deps.t('saveAsTargetReadOnly'), 'name', baseName(destination));
    this.deps.message(text);
    return { status: 'refused', text };
  }

  private async openResult(source: SaveAsSource, destination: string, request: SaveAsRequest, becameOpen: boolean): Promise<void> {
    const { deps } = this;
    if (becameOpen || !(request.openAfter ?? !request.presetPath)) return;
    if (source.path && deps.documentIdOf(destination) === deps.documentIdOf(source.path)) return;
    await deps.open(destination);
  }
}

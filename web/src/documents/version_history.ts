// The snapshots the native store keeps of the open file: listed, compared with the current
// text, deleted, and restored as a protected draft. Restoring never writes the file; the
// user saves the draft like any other edit, so the usual conflict check still applies.
import type { FileVersionEntry } from '../bridge/commands/records';
import { errorText } from '../bridge/command_error';
import type { DocumentStore } from './document_store';
import type { Lookup } from '../i18n/translate';
import { isReadOnlyText } from './opened_document';
import { isOfficeDraftKind, type LiveSaveRoad, type OfficeDraftKind, type TextDraftKind } from './save';
import type { ShellState } from './shell_state';
import { Store } from './store';

export interface VersionSelection {
  entry: FileVersionEntry;
  bytes: Uint8Array;
  // The snapshot as text for text documents; null for every other document.
  content: string | null;
}

export interface VersionHistoryState {
  open: boolean;
  entries: FileVersionEntry[];
  selection: VersionSelection | null;
  message: string | null;
}

export interface VersionHistoryDeps {
  shell: DocumentStore;
  road: Pick<LiveSaveRoad, 'restoreTextVersion' | 'restoreOfficeVersion'>;
  listFileVersions(path: string): Promise<FileVersionEntry[]>;
  readFileVersion(path: string, versionId: string): Promise<Uint8Array>;
  deleteFileVersion(path: string, versionId: string): Promise<unknown>;
  readFileBytes(path: string): Promise<Uint8Array>;
  t: Lookup;
}

const TEXT_KINDS: ReadonlySet<string> = new Set(['markdown', 'text', 'react']);

// The draft kind a snapshot of the open document restores as text; null when it is no text.
export function textVersionKind(state: ShellState): TextDraftKind | null {
  const kind = state.document?.kind;
  if (kind === 'html') return state.htmlSource !== null ? 'html-source' : null;
  return kind && TEXT_KINDS.has(kind) ? (kind as TextDraftKind) : null;
}

const strictUtf8 = new TextDecoder('utf-8', { fatal: true });
const newestFirst = (entries: FileVersionEntry[]) => [...entries].sort((a, b) => b.createdAtMs - a.createdAtMs);

export class VersionHistory {
  readonly state = new Store<VersionHistoryState>({ open: false, entries: [], selection: null, message: null });

  constructor(private readonly deps: VersionHistoryDeps) {}

  private path(): string | null {
    return this.deps.shell.get().document?.path ?? null;
  }

  private fail(key: 'versionListFailed' | 'versionNotText', error: unknown): void {
    this.state.update({ message: `${this.deps.t(key)}：${errorText(error)}` });
  }

  async open(): Promise<void> {
    const path = this.path();
    if (!path) return;
    this.state.update({ open: true, selection: null, entries: [], message: null });
    try {
      const entries = newestFirst(await this.deps.listFileVersions(path));
      if (this.path() === path) this.state.update({ entries });
    } catch (error) {
      this.fail('versionListFailed', error);
    }
  }

  close(): void {
    this.state.update({ open: false, selection: null, message: null });
  }

  clearSelection(): void {
    this.state.update({ selection: null });
  }

  // The snapshot read and, for text documents, decoded; null after showing why not.
  private async read(entry: FileVersionEntry): Promise<VersionSelection | null> {
    const path = this.path();
    if (!path) return null;
    try {
      const bytes = await this.deps.readFileVersion(path, entry.id);
      const content = textVersionKind(this.deps.shell.get()) ? strictUtf8.decode(bytes) : null;
      return { entry, bytes, content };
    } catch (error) {
      this.fail('versionNotText', error);
      return null;
    }
  }

  async select(entry: FileVersionEntry): Promise<void> {
    const selection = await this.read(entry);
    if (selection) this.state.update({ selection, message: null });
  }

  async remove(entry: FileVersionEntry): Promise<void> {
    const path = this.path();
    if (!path) return;
    try {
      await this.deps.deleteFileVersion(path, entry.id);
    } catch {
      return;
    }
    this.state.update((state) => ({
      entries: state.entries.filter((shown) => shown.id !== entry.id),
      selection: state.selection?.entry.id === entry.id ? null : state.selection,
    }));
  }

  async restore(entry: FileVersionEntry): Promise<void> {
    const { shell, road, t } = this.deps;
    const state = shell.get();
    const { document } = state;
    if (!document || isReadOnlyText(document)) return;
    const textKind = textVersionKind(state);
    const officeKind: OfficeDraftKind | null = isOfficeDraftKind(document.kind) ? document.kind : null;
    if (!textKind && !officeKind) {
      this.state.update({ message: t('versionNotRestorable') });
      return;
    }
    const current = this.state.get().selection;
    const selection = current?.entry.id === entry.id ? current : await this.read(entry);
    if (!selection || shell.get().document !== document) return;
    if (officeKind) {
      let base: Uint8Array;
      try {
        base = await this.deps.readFileBytes(document.path);
      } catch (error) {
        this.state.update({ message: `${t('versionOfficeNotProtected')}：${errorText(error)}` });
        return;
      }
      if (!(await road.restoreOfficeVersion(officeKind, base, selection.bytes))) {
        this.state.update({ message: t('versionOfficeNotProtected') });
        return;
      }
    } else if (!(await road.restoreTextVersion(textKind!, selection.content!))) {
      this.state.update({ message: t('versionTextNotProtected') });
      return;
    }
    this.close();
  }
}

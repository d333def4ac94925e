// The sidebar's organisation as the agent sees it: exported to "sidebar.json" when it changes, and changed by
// the folder operations the agent writes to "folder-ops.json".
import type { DataFolderAccess } from '../agent/agent_files';
import type { FolderSortMap } from './folder_sort';
import {
  applyFolderOps,
  EMPTY_FOLDER_OPS,
  FOLDER_OPS_DONE_FILE,
  FOLDER_OPS_FILE,
  folderOpsDoneText,
  parseFolderOps,
  type SidebarOrganisation,
} from './folder_ops';
import type { RecentEntry } from './recent_list';
import type { SidebarFolder } from './sidebar_folders';

export const SIDEBAR_EXPORT_FILE = 'sidebar.json';
export const SIDEBAR_SYNC_MS = 3_000;

export interface SidebarView {
  folders: SidebarFolder[];
  recent: RecentEntry[];
  pinned: string[];
  folderSort: FolderSortMap;
}

export interface SidebarSyncDeps {
  files: DataFolderAccess;
  sidebar(): SidebarView;
  takeOver(organisation: SidebarOrganisation): void;
  now(): Date;
}

export class SidebarAgentSync {
  private exported: string | null = null;
  private applying = false;

  constructor(private readonly deps: SidebarSyncDeps) {}

  // Written only when the content changed; a failed write waits for the next change.
  async exportSidebar(): Promise<void> {
    const { folders, recent, pinned, folderSort } = this.deps.sidebar();
    const content = { version: 1, folders, recent, pinned, sorts: folderSort };
    const text = JSON.stringify(content);
    if (text === this.exported) return;
    this.exported = text;
    await this.deps.files.write(SIDEBAR_EXPORT_FILE, JSON.stringify({ ...content, at: this.deps.now().toISOString() }, null, 2)).catch(() => undefined);
  }

  async applyFolderOps(): Promise<void> {
    if (this.applying) return;
    this.applying = true;
    try {
      await this.round();
    } catch {
      // A read or write failure ends the round; nothing is reset without its answer.
    } finally {
      this.applying = false;
    }
  }

  private async round(): Promise<void> {
    const { files } = this.deps;
    const text = await files.read(FOLDER_OPS_FILE);
    const ops = parseFolderOps(text);
    if (ops.length === 0) return;
    const view = this.deps.sidebar();
    const known = new Set([...view.recent.map((entry) => entry.path), ...view.folders.flatMap((folder) => folder.paths)]);
    const { organisation, results } = applyFolderOps(ops, view, known);
    this.deps.takeOver(organisation);
    // Ops the agent wrote meanwhile are not reset away: a changed file is applied next round.
    if ((await files.read(FOLDER_OPS_FILE)) === text) await files.write(FOLDER_OPS_FILE, EMPTY_FOLDER_OPS);
    await files.write(FOLDER_OPS_DONE_FILE, folderOpsDoneText(results, this.deps.now()));
  }
}

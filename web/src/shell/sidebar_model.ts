import type { DocumentPlatform } from '../documents/platform';
import { Store } from '../documents/store';
import { loadFolderSort, sameSortMap, storeFolderSort, type SortMode } from './folder_sort';
import { mergeListings, refreshListings, type ListingDeps } from './linked_listing';
import { loadPinned, renamePin, storePinned, togglePin } from './pinned';
import {
  addRecentPaths,
  clearRecent,
  loadRecent,
  moveToFront,
  recordOpened,
  removeRecent,
  renameRecent,
  reorderRecent,
  storeRecent,
  type RecentEntry,
} from './recent_list';
import {
  addLinkedFolder,
  createFolder,
  deleteFolder,
  loadFolders,
  putIntoFolder,
  removeFromFolders,
  renameFolder,
  renameInFolders,
  storeFolders,
  toggleCollapsed,
  type SidebarFolder,
} from './sidebar_folders';
import type { SidebarState } from './sidebar_state';

export const SIDEBAR_POLL_MS = 3000;

// The sidebar's stores: every change is kept in the page's state and written at once.
export class SidebarModel {
  readonly state: Store<SidebarState>;
  private refreshing: Promise<void> | null = null;
  private refreshAgain = false;

  constructor(
    open: boolean,
    private readonly platform: DocumentPlatform,
    private readonly listing: ListingDeps,
  ) {
    this.state = new Store<SidebarState>({
      open,
      recent: loadRecent(),
      folders: loadFolders(),
      pinned: loadPinned(),
      folderSort: loadFolderSort(),
      listings: {},
      notice: null,
    });
  }

  get = (): SidebarState => this.state.get();

  private setRecent(recent: RecentEntry[]): void {
    this.state.update({ recent });
    storeRecent(recent);
  }

  private setFolders(folders: SidebarFolder[]): void {
    this.state.update({ folders });
    storeFolders(folders);
  }

  private setPinned(pinned: string[]): void {
    this.state.update({ pinned });
    storePinned(pinned);
  }

  recordOpened(path: string): void {
    this.setRecent(recordOpened(this.get().recent, path, this.platform));
  }

  addRecent(paths: readonly string[]): void {
    this.setRecent(addRecentPaths(this.get().recent, paths));
  }

  moveToFront(path: string): void {
    this.setRecent(moveToFront(this.get().recent, path));
  }

  removeRecent(path: string): void {
    this.setRecent(removeRecent(this.get().recent, path));
    this.setFolders(removeFromFolders(this.get().folders, [path]));
  }

  // Answers the paths that left the list.
  clearRecent(): string[] {
    const { kept, removed } = clearRecent(this.get().recent, this.get().pinned);
    if (removed.length === 0) return [];
    this.setRecent(kept);
    this.setFolders(removeFromFolders(this.get().folders, removed));
    return removed;
  }

  reorder(path: string, before: string | null): void {
    this.setRecent(reorderRecent(this.get().recent, path, before));
  }

  // Answers the new folder's id.
  createFolder(name: string): string {
    const folders = createFolder(this.get().folders, name);
    this.setFolders(folders);
    return folders.at(-1)!.id;
  }

  renameFolder(id: string, name: string): void {
    this.setFolders(renameFolder(this.get().folders, id, name));
  }

  deleteFolder(id: string): void {
    this.setFolders(deleteFolder(this.get().folders, id));
  }

  toggleFolder(id: string): void {
    this.setFolders(toggleCollapsed(this.get().folders, id));
  }

  putIntoFolder(path: string, id: string | null): void {
    this.setFolders(putIntoFolder(this.get().folders, path, id));
  }

  linkFolder(path: string): void {
    const before = this.get().folders;
    const folders = addLinkedFolder(before, path);
    if (folders.length === before.length) return;
    this.setFolders(folders);
    void this.refresh();
  }

  togglePin(path: string): void {
    this.setPinned(togglePin(this.get().pinned, path));
  }

  setSort(folderId: string, mode: SortMode): void {
    const folderSort = { ...this.get().folderSort, [folderId]: mode };
    this.state.update({ folderSort });
    storeFolderSort(folderSort);
  }

  // The folders, pins and sort orders after an agent's folder operations.
  takeOver(organisation: { folders: SidebarFolder[]; pinned: string[]; folderSort: Record<string, SortMode> }): void {
    this.setFolders(organisation.folders);
    this.setPinned(organisation.pinned);
    this.state.update({ folderSort: organisation.folderSort });
    storeFolderSort(organisation.folderSort);
  }

  // An agent may have changed the stored sort orders.
  rereadSort(): void {
    const stored = loadFolderSort();
    if (!sameSortMap(stored, this.get().folderSort)) this.state.update({ folderSort: stored });
  }

  // The recent entry, folder place and pin of a renamed or moved file.
  follow(from: string, to: string): void {
    const { recent, folders, pinned } = this.get();
    this.setRecent(renameRecent(recent, from, to));
    this.setFolders(renameInFolders(folders, from, to));
    if (pinned.includes(from)) this.setPinned(renamePin(pinned, from, to));
  }

  // One refresh at a time; a request during one runs once more after it.
  refresh(): Promise<void> {
    if (this.refreshing) {
      this.refreshAgain = true;
      return this.refreshing;
    }
    this.refreshing = this.refreshOnce().finally(() => {
      this.refreshing = null;
      if (this.refreshAgain) {
        this.refreshAgain = false;
        void this.refresh();
      }
    });
    return this.refreshing;
  }

  private async refreshOnce(): Promise<void> {
    if (!this.get().folders.some((folder) => folder.linkedPath)) {
      if (Object.keys(this.get().listings).length > 0) this.state.update({ listings: {} });
      return;
    }
    const { listings, vanished } = await refreshListings(this.get().folders, this.listing);
    const gone = new Set(vanished);
    const folders = this.get().folders;
    if (gone.size > 0) this.setFolders(folders.filter((folder) => !gone.has(folder.id)));
    this.state.update((state) => ({ listings: mergeListings(state.folders, listings, state.listings) }));
  }
}

// Linked listings are refreshed at once, every 3 s while the page is visible, when it becomes
// visible again and on window focus; the stored sort orders are read again with them.
export function watchSidebar(model: SidebarModel, page: Document = document, win: Window = window): () => void {
  let timer: ReturnType<typeof setInterval> | null = null;
  const tick = () => {
    model.rereadSort();
    void model.refresh();
  };
  const stop = () => {
    if (timer !== null) clearInterval(timer);
    timer = null;
  };
  const start = () => {
    stop();
    timer = setInterval(tick, SIDEBAR_POLL_MS);
  };
  const onVisibility = () => {
    if (page.visibilityState !== 'visible') return stop();
    void model.refresh();
    start();
  };
  const onFocus = () => void model.refresh();
  void model.refresh();
  if (page.visibilityState === 'visible') start();
  page.addEventListener('visibilitychange', onVisibility);
  win.addEventListener('focus', onFocus);
  return () => {
    stop();
    page.removeEventListener('visibilitychange', onVisibility);
    win.removeEventListener('focus', onFocus);
  };
}

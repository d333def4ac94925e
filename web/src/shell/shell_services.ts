import { nativeIpc } from '../bridge/native_transport';
import { DebugLog } from '../debug/debug_log';
import { DocumentController } from '../documents/document_controller';
import type { DocumentContext } from '../documents/document_context';
import { nativeDocumentFiles } from '../documents/native_document_files';
import { hostFacts, needsWindowsImageDecoder, pagePlatform, type DocumentPlatform, type HostFacts } from '../documents/platform';
import { readTextFile, safeWriteTextFile, writeTextFile } from '../bridge/commands';
import { dialog } from '../bridge/plugins';
import { documentIdentity } from '../documents/document_identity';
import { pageDraftStorage } from '../documents/save';
import { createSaveRoad, type LiveSaveRoad } from '../documents/save';
import { initialLanguage } from '../i18n/language';
import { translate } from '../i18n/translate';
import { DocumentStore } from '../documents/document_store';
import { PendingEditorText } from '../documents/pending_text';
import { Store } from '../documents/store';
import { ViewStateMemory } from '../documents/view_state';
import { addRecentPaths, loadRecent, recordOpened, storeRecent, type RecentEntry } from './recent_list';
import { addLinkedFolder, loadFolders, storeFolders } from './sidebar_folders';
import type { SidebarState } from './sidebar_state';
import { ViewReadiness } from './view_readiness';

// What the main window's application works with, made once per mount.
export interface ShellServices {
  store: DocumentStore;
  // The code view's edits, handed over when typing pauses or a flush asks.
  pendingText: PendingEditorText;
  sidebar: Store<SidebarState>;
  controller: DocumentController;
  saveRoad: LiveSaveRoad;
  platform: DocumentPlatform;
  host: HostFacts;
  needsWindowsDecoder(path: string): boolean;
  readiness: ViewReadiness;
  viewState: ViewStateMemory;
  addRecent(paths: string[]): void;
  linkFolder(path: string): void;
}

export function createShellServices(sidebarOpen: boolean): ShellServices {
  const host = hostFacts();
  const platform = pagePlatform(host, nativeIpc() !== undefined);
  const store = new DocumentStore();
  const pendingText = new PendingEditorText(store);
  const sidebar = new Store<SidebarState>({ open: sidebarOpen, recent: loadRecent(), folders: loadFolders() });
  const setRecent = (recent: RecentEntry[]) => {
    sidebar.update({ recent });
    storeRecent(recent);
  };
  const language = initialLanguage();
  const saveRoad = createSaveRoad({
    shell: store,
    pendingText,
    files: {
      readTextFile,
      writeTextFile,
      safeWriteTextFile,
      chooseSavePath: (defaultPath, filters) => dialog.save({ defaultPath, filters }),
    },
    drafts: pageDraftStorage(),
    t: translate(language),
    log: DebugLog,
    recordOpened: (path) => setRecent(recordOpened(sidebar.get().recent, path, platform)),
    documentIdOf: (path) => documentIdentity(path, platform).documentId,
  });
  const viewState = new ViewStateMemory();
  const ctx: DocumentContext = {
    store,
    saveRoad,
    files: nativeDocumentFiles,
    recent: {
      paths: () => sidebar.get().recent.map((entry) => entry.path),
      recordOpened: (path) => setRecent(recordOpened(sidebar.get().recent, path, platform)),
    },
    viewState,
    platform,
    host,
    log: DebugLog,
    t: translate(language),
  };
  return {
    store,
    pendingText,
    sidebar,
    controller: new DocumentController(ctx, { openSidebar: () => sidebar.update({ open: true }) }),
    saveRoad,
    platform,
    host,
    needsWindowsDecoder: (path) => needsWindowsImageDecoder(host, path),
    readiness: new ViewReadiness(),
    viewState,
    addRecent: (paths) => setRecent(addRecentPaths(sidebar.get().recent, paths)),
    linkFolder(path) {
      const folders = addLinkedFolder(sidebar.get().folders, path);
      sidebar.update({ folders });
      storeFolders(folders);
    },
  };
}

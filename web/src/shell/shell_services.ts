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
import { RenderedHtmlSlot } from '../documents/rendered_html';
import { addRecentPaths, loadRecent, recordOpened, storeRecent, type RecentEntry } from './recent_list';
import { addLinkedFolder, loadFolders, storeFolders } from './sidebar_folders';
import type { SidebarState } from './sidebar_state';

// What the main window's application works with, made once per mount.
export interface ShellServices {
  store: DocumentStore;
  // The code view's edits, handed over when typing pauses or a flush asks.
  pendingText: PendingEditorText;
  sidebar: Store<SidebarState>;
  controller: DocumentController;
  saveRoad: LiveSaveRoad;
  // Per-path view settings, reading positions among them.
  viewState: ViewStateMemory;
  renderedHtml: RenderedHtmlSlot;
  platform: DocumentPlatform;
  host: HostFacts;
  needsWindowsDecoder(path: string): boolean;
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
  const renderedHtml = new RenderedHtmlSlot();
  const viewState = new ViewStateMemory();
  const saveRoad = createSaveRoad({
    renderedHtml,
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
  const ctx: DocumentContext = {
    store,
    saveRoad,
    files: nativeDocumentFiles,
    recent: {
      paths: () => sidebar.get().recent.map((entry) => entry.path),
      recordOpened: (path) => setRecent(recordOpened(sidebar.get().recent, path, platform)),
    },
    viewState,
    renderedHtml,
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
    viewState,
    renderedHtml,
    platform,
    host,
    needsWindowsDecoder: (path) => needsWindowsImageDecoder(host, path),
    addRecent: (paths) => setRecent(addRecentPaths(sidebar.get().recent, paths)),
    linkFolder(path) {
      const folders = addLinkedFolder(sidebar.get().folders, path);
      sidebar.update({ folders });
      storeFolders(folders);
    },
  };
}

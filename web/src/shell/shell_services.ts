import { openReports, reportEdited } from './usage_reports';
import { nativeIpc } from '../bridge/native_transport';
import { DebugLog } from '../debug/debug_log';
import { DocumentController } from '../documents/document_controller';
import type { DocumentContext } from '../documents/document_context';
import { nativeDocumentFiles } from '../documents/native_document_files';
import { hostFacts, needsWindowsImageDecoder, pagePlatform, type DocumentPlatform, type HostFacts } from '../documents/platform';
import {
  copyMarkdownAsset,
  deleteFileVersion,
  isDirectory,
  listFileVersions,
  readFileBytes,
  readFileVersion,
  listDirDeep,
  moveFileBack,
  moveIntoDir,
  readAppData,
  readTextFile,
  renameFile,
  safeWriteBinaryFile,
  safeWriteTextFile,
  statFiles,
  writeAppData,
  writeTextFile,
} from '../bridge/commands';
import { TagIndexStore } from '../agent/tag_index_store';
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
import { FileMover } from './file_moves';
import { SidebarModel } from './sidebar_model';
import { RenderedHtmlSlot } from '../documents/rendered_html';
import { OfficeEditorSlot } from '../documents/office_edits';
import type { SidebarState } from './sidebar_state';
import { ViewReadiness } from './view_readiness';
import type { SaveAs } from '../conversion/save_as';
import { createSaveAs, ViewExportSlot } from './save_as_service';
import { VersionHistory } from '../documents/version_history';

// What the main window's application works with, made once per mount.
export interface ShellServices {
  store: DocumentStore;
  // The code view's edits, handed over when typing pauses or a flush asks.
  pendingText: PendingEditorText;
  sidebar: Store<SidebarState>;
  sidebarModel: SidebarModel;
  tags: TagIndexStore;
  mover: FileMover;
  controller: DocumentController;
  saveRoad: LiveSaveRoad;
  // Per-path view settings, reading positions among them.
  viewState: ViewStateMemory;
  renderedHtml: RenderedHtmlSlot;
  office: OfficeEditorSlot;
  platform: DocumentPlatform;
  host: HostFacts;
  needsWindowsDecoder(path: string): boolean;
  readiness: ViewReadiness;
  addRecent(paths: string[]): void;
  linkFolder(path: string): void;
  saveAs: SaveAs;
  viewExport: ViewExportSlot;
  versions: VersionHistory;
}

export function createShellServices(sidebarOpen: boolean): ShellServices {
  const host = hostFacts();
  const platform = pagePlatform(host, nativeIpc() !== undefined);
  const store = new DocumentStore();
  const pendingText = new PendingEditorText(store);
  const sidebarModel = new SidebarModel(sidebarOpen, platform, { listDirDeep: (path) => listDirDeep(path), isDirectory });
  const sidebar = sidebarModel.state;
  const language = initialLanguage();
  const renderedHtml = new RenderedHtmlSlot();
  const office = new OfficeEditorSlot();
  const viewState = new ViewStateMemory();
  const saveRoad = createSaveRoad({
    renderedHtml,
    office,
    shell: store,
    pendingText,
    files: {
      readTextFile,
      writeTextFile,
      safeWriteTextFile,
      safeWriteBinaryFile,
      chooseSavePath: (defaultPath, filters) => dialog.save({ defaultPath, filters }),
      copyMarkdownAsset,
    },
    drafts: pageDraftStorage(),
    t: translate(language),
    log: DebugLog,
    recordOpened: (path) => sidebarModel.moveToFront(path),
    documentIdOf: (path) => documentIdentity(path, platform).documentId,
    edited: reportEdited,
  });
  const ctx: DocumentContext = {
    store,
    saveRoad,
    files: nativeDocumentFiles,
    recent: {
      paths: () => sidebar.get().recent.map((entry) => entry.path),
      recordOpened: (path) => sidebarModel.recordOpened(path),
    },
    viewState,
    renderedHtml,
    platform,
    host,
    log: DebugLog,
    t: translate(language),
    reports: openReports,
  };
  const controller = new DocumentController(ctx, { openSidebar: () => sidebar.update({ open: true }) });
  const tags = new TagIndexStore({ readAppData, writeAppData, statFiles, log: DebugLog });
  const mover = new FileMover({
    renameFile,
    moveIntoDir,
    moveFileBack,
    async follow(from, to) {
      sidebarModel.follow(from, to);
      await controller.fileMoved(from, to);
      await tags.follow(from, to);
    },
    refreshListings: () => void sidebarModel.refresh(),
    showNotice: (notice) => sidebar.update({ notice }),
    showMessage: (text) => store.dispatch({ type: 'failed', path: null, text }),
    t: translate(language),
  });
  const services = {
    store,
    pendingText,
    sidebar,
    sidebarModel,
    tags,
    mover,
    controller,
    saveRoad,
    viewState,
    renderedHtml,
    office,
    platform,
    host,
    needsWindowsDecoder: (path: string) => needsWindowsImageDecoder(host, path),
    readiness: new ViewReadiness(),
    addRecent: (paths: string[]) => sidebarModel.addRecent(paths),
    linkFolder: (path: string) => sidebarModel.linkFolder(path),
  };
  const viewExport = new ViewExportSlot();
  const versions = new VersionHistory({
    shell: store,
    road: saveRoad,
    listFileVersions,
    readFileVersion: async (path, versionId) => new Uint8Array(await readFileVersion(path, versionId)),
    deleteFileVersion,
    readFileBytes: async (path) => new Uint8Array(await readFileBytes(path)),
    t: translate(language),
  });
  return { ...services, viewExport, versions, saveAs: createSaveAs(services, viewExport, translate(language)) };
}

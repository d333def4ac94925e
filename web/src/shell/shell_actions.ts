import { useMemo } from 'react';
import { openExternal, quitAck, revealInFinder } from '../bridge/commands';
import { copyText } from '../bridge/copy_text';
import { currentWindow } from '../bridge/window';
import { DebugLog } from '../debug/debug_log';
import { documentActionsApply, savingOffered, saveAsOffered } from '../documents/edit_modes';
import { isTouchAppleDevice } from '../documents/platform';
import { ZOOM_STEP } from '../documents/zoom';
import type { Lookup } from '../i18n/translate';
import type { MenuActions } from './menu_dispatch';
import { chooseFilesToOpen } from './open_dialog';
import type { ShellServices } from './shell_services';
import type { SidebarActions } from './sidebar_panel';
import { matchesMedia, NARROW_WINDOW } from './use_media_query';
import type { TopBarActions } from './top_bar';
import type { ViewHostActions } from './view_host_props';

const dispatchWindowEvent = (name: string) => window.dispatchEvent(new CustomEvent(name));

export interface DecisionActions {
  decisionSave(): void;
  decisionRetry(): void;
  decisionGoOn(): void;
  decisionCancel(): void;
}

export interface ShellActions {
  menu: MenuActions;
  bar: TopBarActions;
  view: ViewHostActions;
  decision: DecisionActions;
  sidebar: SidebarActions;
}

// What the menu, the top bar, the views and the decision bar can ask of the document.
export function useShellActions(services: ShellServices, t: Lookup): ShellActions {
  return useMemo(() => {
    const { store, sidebar, controller, saveRoad, pendingText } = services;
    const openDialog = async () => {
      const paths = await chooseFilesToOpen(t, !isTouchAppleDevice(services.host, false));
      if (paths.length === 0) return;
      if (paths.length > 1) services.addRecent(paths.slice(1));
      await controller.open(paths[0]!, { via: 'menu' });
    };
    // Runs only while the open document is the one on screen.
    const onShown = (run: () => void) => () => {
      if (documentActionsApply(store.get())) run();
    };
    const save = onShown(() => {
      if (savingOffered(store.get())) void saveRoad.save();
    });
    const menu: MenuActions = {
      newDocument: () => void controller.newDocument(),
      openDialog: () => void openDialog(),
      save,
      saveAs: onShown(() => {
        if (saveAsOffered(store.get())) dispatchWindowEvent('app:open-saveas');
      }),
      closeDocument: () => void controller.closeDocument(),
      // Acknowledged first, so the native side does not end the program while the page asks.
      quit: () => {
        void quitAck()
          .catch(() => undefined)
          .then(() => currentWindow.close())
          .catch((error: unknown) => DebugLog('quit: window close failed:', error));
      },
      toggleEdit: onShown(() => controller.toggleEdit()),
      toggleSource: onShown(() => void controller.toggleHtmlSource()),
      checkUpdate: () => dispatchWindowEvent('velt:check-update'),
    };
    const bar: TopBarActions = {
      toggleSidebar: () => sidebar.update((current) => ({ open: !current.open })),
      newDocument: menu.newDocument,
      openDialog: menu.openDialog,
      save,
      closeDocument: menu.closeDocument,
      refresh: () => void controller.refresh('explicit'),
      toggleEdit: menu.toggleEdit,
      toggleHtmlSource: menu.toggleSource,
      zoomIn: () => controller.zoomBy(ZOOM_STEP),
      zoomOut: () => controller.zoomBy(-ZOOM_STEP),
      zoomReset: () => controller.zoomReset(),
    };
    const view: ViewHostActions = {
      editorChanged: (text) => controller.editorChanged(text),
      editorEdited: (read) => pendingText.signal(read),
      htmlSourceChanged: (text) => controller.htmlSourceChanged(text),
      viewDirty: () => controller.viewDirty(),
      viewClean: () => controller.viewClean(),
      htmlViewMounted: (handle) => {
        services.renderedHtml.current = handle;
      },
      officeViewMounted: (handle) => {
        services.office.current = handle;
      },
      exportViewMounted: (handle) => {
        services.viewExport.current = handle;
      },
      saveAsFromView: (extension) => void services.saveAs.run({ ext: extension, openAfter: false }),
      readingPosition: (path) => {
        const { slideIndex, scrollRatio } = services.viewState.read(path);
        return { slide: slideIndex, ratio: scrollRatio };
      },
      keepReadingPosition: (path, { slide, ratio }) =>
        services.viewState.write(path, slide !== null ? { slideIndex: slide } : { scrollRatio: ratio ?? 0 }),
      openExternalLink: (href) => void openExternal(href).catch((error: unknown) => DebugLog('html link not opened:', href, error)),
      openLocalFile: (path) => void controller.open(path),
      zoomBy: (delta) => controller.zoomBy(delta),
      zoomReset: () => controller.zoomReset(),
      zoomTo: (zoom, path) => controller.zoomTo(zoom, path),
      componentFailed: () => controller.componentFailed(),
      startNewDocument: (text) => controller.startNewDocument(text),
      viewReady: (path, generation) => services.readiness.ready(path, generation),
      viewReadyError: (path, message) => services.readiness.failed(path, message),
    };
    const decision: DecisionActions = {
      decisionSave: () => void controller.decisionSave(),
      decisionRetry: () => void controller.decisionRetry(),
      decisionGoOn: () => void controller.decisionGoOn(),
      decisionCancel: () => controller.decisionCancel(),
    };
    const { sidebarModel, tags, mover } = services;
    const sidebarActions: SidebarActions = {
      openRecent(path) {
        if (matchesMedia(NARROW_WINDOW)) sidebar.update({ open: false });
        void controller.open(path, { via: 'recent' });
      },
      openLinked: (path) => void controller.open(path, { via: 'folder', record: false }),
      removeRecent(path) {
        void controller.forget(path);
        sidebarModel.removeRecent(path);
      },
      clearRecent() {
        const open = store.get().document?.path;
        const removed = sidebarModel.clearRecent();
        if (open !== undefined && removed.includes(open)) void controller.forget(open);
      },
      rename: (path, name) => mover.rename(path, name),
      createFolder: () => sidebarModel.createFolder(t('newFolderName')),
      renameFolder: (id, name) => sidebarModel.renameFolder(id, name),
      deleteFolder: (id) => sidebarModel.deleteFolder(id),
      toggleFolder: (id) => sidebarModel.toggleFolder(id),
      putIntoFolder: (path, id) => sidebarModel.putIntoFolder(path, id),
      reorder: (path, before) => sidebarModel.reorder(path, before),
      moveInto: (paths, dir) => void mover.moveInto(paths, dir),
      setTags: (paths, list) => void tags.setTags(paths, list),
      togglePin: (path) => sidebarModel.togglePin(path),
      setSort: (id, mode) => sidebarModel.setSort(id, mode),
      reveal(path) {
        DebugLog('sidebar: reveal ->', path);
        revealInFinder(path).catch((error: unknown) => DebugLog('sidebar: reveal FAILED:', path, error));
      },
      copyPath(path) {
        Promise.resolve()
          .then(() => copyText(path))
          .catch((error: unknown) => DebugLog('sidebar: copyPath FAILED:', error));
      },
    };
    return { menu, bar, view, decision, sidebar: sidebarActions };
  }, [services, t]);
}

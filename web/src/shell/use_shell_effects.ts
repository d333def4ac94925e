import { useEffect, useRef, useState, type MutableRefObject } from 'react';
import { hasNativeChrome, isDirectory, setMenuLabels, takePendingOpen } from '../bridge/commands';
import { listen } from '../bridge/events';
import { currentWindow } from '../bridge/window';
import { DebugLog } from '../debug/debug_log';
import { zoomKeysActive } from '../documents/edit_modes';
import { isAppleDesktopHost } from '../documents/platform';
import { ZOOM_STEP } from '../documents/zoom';
import { countDroppedFiles } from '../settings/default_apps/drop_counting';
import { quitReport, sendTelemetry, startTelemetrySession } from '../settings/telemetry/telemetry';
import type { Lookup } from '../i18n/translate';
import { askCloseAnswer, isDecisionPending, registerCloseAnswer, registerDecisionPendingTest } from './close_slots';
import { routeDrop } from './file_drop';
import { shortcutOf } from './keyboard_shortcuts';
import { dispatchMenu } from './menu_dispatch';
import { menuLabels } from './menu_labels';
import { drainPendingOpens } from './pending_open';
import type { ShellActions } from './shell_actions';
import type { ShellServices } from './shell_services';
import { watchSidebar } from './sidebar_model';
import { installWindowCloseHook } from './window_close_hook';

// The native menu's titles follow the interface language.
export function useMenuLabels(t: Lookup): void {
  useEffect(() => {
    setMenuLabels(menuLabels(t)).catch(() => undefined);
  }, [t]);
}

// The save road runs while the shell is mounted.
export function useSaveRoad({ saveRoad, pendingText }: ShellServices): void {
  useEffect(() => {
    void saveRoad.start();
    return () => {
      saveRoad.dispose();
      pendingText.dispose();
    };
  }, [saveRoad, pendingText]);
}

// Whether the window has the system's title bar and menu; the page draws its own when not.
export function useNativeChrome(): [boolean, MutableRefObject<boolean>] {
  const [nativeChrome, setNativeChrome] = useState(true);
  const nativeChromeRef = useRef(true);
  useEffect(() => {
    let live = true;
    hasNativeChrome().then(
      (answer) => {
        if (!live) return;
        nativeChromeRef.current = answer !== false;
        setNativeChrome(answer !== false);
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);
  return [nativeChrome, nativeChromeRef];
}

// Files handed over by the system: at mount and whenever the system says there are more.
export function usePendingOpens(services: ShellServices, hurrySplash: () => void): void {
  useEffect(() => {
    const drain = () =>
      void drainPendingOpens({
        take: takePendingOpen,
        log: DebugLog,
        hurrySplash,
        addRecent: services.addRecent,
        open: (path) => services.controller.open(path, { via: 'assoc' }),
      });
    drain();
    return listen('open-pending', drain);
  }, [services, hurrySplash]);
}

export function useMenuEvents(actions: ShellActions): void {
  useEffect(() => listen('menu', (id) => dispatchMenu(id, actions.menu)), [actions]);
}

// The usage-statistics session of this run, and its launch after the quit of a run that was
// killed (sent only when switched on).
export function useUsageStatistics(): void {
  useEffect(() => startTelemetrySession(undefined, () => void sendTelemetry('launch')), []);
}

// The window close waits for the document's answer; the decision bar may hold it.
export function useWindowClose({ controller }: ShellServices): void {
  useEffect(() => {
    const removeAnswer = registerCloseAnswer(() => controller.windowCloseAnswer());
    const removeTest = registerDecisionPendingTest(() => controller.decisionPending());
    const removeHook = installWindowCloseHook({
      onCloseRequested: currentWindow.onCloseRequested,
      destroy: currentWindow.destroy,
      close: currentWindow.close,
      closeAnswer: askCloseAnswer,
      decisionPending: isDecisionPending,
      quitReport,
      log: console.warn,
    });
    return () => {
      removeHook();
      removeAnswer();
      removeTest();
      controller.dispose();
    };
  }, [controller]);
}

export function useShortcutKeys({ store, controller }: ShellServices, actions: ShellActions, nativeChrome: MutableRefObject<boolean>): void {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const shortcut = shortcutOf(event, nativeChrome.current);
      if (!shortcut) return;
      if (shortcut === 'zoom-in' || shortcut === 'zoom-out' || shortcut === 'zoom-reset') {
        if (!zoomKeysActive(store.get())) return;
        event.preventDefault();
        if (shortcut === 'zoom-reset') controller.zoomReset();
        else controller.zoomBy(shortcut === 'zoom-in' ? ZOOM_STEP : -ZOOM_STEP);
        return;
      }
      event.preventDefault();
      const run = {
        save: actions.menu.save,
        new: actions.menu.newDocument,
        open: actions.menu.openDialog,
        'save-as': actions.menu.saveAs,
        'toggle-edit': actions.menu.toggleEdit,
      }[shortcut];
      run();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [actions, store, controller, nativeChrome]);
}

export function useFileDrop(services: ShellServices): void {
  useEffect(
    () =>
      currentWindow.onDragDrop(
        (payload) =>
          void routeDrop(payload, {
            scale: window.devicePixelRatio || 1,
            appleDesktop: isAppleDesktopHost(services.host),
            inEditorCanvas: (x, y) => document.elementFromPoint(x, y)?.closest('.editor-canvas') != null,
            dropImagesOnEditor: (detail) => window.dispatchEvent(new CustomEvent('tiru:editor-image-drop', { detail })),
            isDirectory,
            linkFolder: services.linkFolder,
            addRecent: services.addRecent,
            open: (path) => services.controller.open(path, { via: 'drag' }),
            countDropped: (paths) => void countDroppedFiles(paths),
          }),
      ),
    [services],
  );
}

// The open document is read again when the window gets the focus back.
export function useFocusRefresh({ controller }: ShellServices): void {
  useEffect(() => {
    const onFocus = () => void controller.refresh('focus');
    window.addEventListener('focus', onFocus);
    return () => window.removeEventListener('focus', onFocus);
  }, [controller]);
}

// Linked folders and the tag index are read again while the shell is mounted.
export function useSidebarData({ sidebarModel, tags, mover }: ShellServices): void {
  useEffect(() => {
    const stopSidebar = watchSidebar(sidebarModel);
    const stopTags = tags.watch();
    return () => {
      stopSidebar();
      stopTags();
      mover.dispose();
    };
  }, [sidebarModel, tags, mover]);
}

import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore, type ComponentType } from 'react';
import { hasNativeChrome, isDirectory, quitAck, setMenuLabels, takePendingOpen } from '../bridge/commands';
import { listen } from '../bridge/events';
import { currentWindow } from '../bridge/window';
import { DebugLog } from '../debug/debug_log';
import { savingOffered, saveAsOffered, zoomKeysActive } from '../documents/edit_modes';
import { isAppleDesktopHost, isTouchAppleDevice } from '../documents/platform';
import { ZOOM_STEP } from '../documents/zoom';
import { initialLanguage } from '../i18n/language';
import { translate } from '../i18n/translate';
import { askCloseAnswer, isDecisionPending, registerCloseAnswer, registerDecisionPendingTest } from './close_slots';
import { CloseProtectionBar } from './close_protection_bar';
import { ConflictBar } from './conflict_bar';
import { RecoveryOfferBar } from './recovery_offer_bar';
import { SaveNotice } from './save_notice';
import { SaveStateBadge } from './save_state_badge';
import { SourceAutoSaveToggle } from './source_auto_save_toggle';
import { autoSaveDisabledReason } from '../documents/source_auto_save';
import { EncodingNotice } from './encoding_notice';
import { routeDrop } from './file_drop';
import { shortcutOf } from './keyboard_shortcuts';
import { dispatchMenu, type MenuActions } from './menu_dispatch';
import { menuLabels } from './menu_labels';
import { chooseFilesToOpen } from './open_dialog';
import { PageTitleBar } from './page_title_bar';
import { drainPendingOpens } from './pending_open';
import { createShellServices } from './shell_services';
import { SplashScreen } from './splash_screen';
import { splashForThisPage } from './splash_decision';
import { TopBar, type TopBarActions } from './top_bar';
import { matchesMedia, NARROW_WINDOW, useMediaQuery } from './use_media_query';
import type { ViewHostActions, ViewHostProps } from './view_host_props';
import { installWindowCloseHook } from './window_close_hook';

const dispatchWindowEvent = (name: string) => window.dispatchEvent(new CustomEvent(name));

// The main window's application: one document at a time under the top bar.
export function AppShell({ ViewHost }: { ViewHost: ComponentType<ViewHostProps> }) {
  const [services] = useState(() => createShellServices(!matchesMedia(NARROW_WINDOW)));
  const { store, sidebar, controller, saveRoad } = services;
  const state = useSyncExternalStore(store.subscribe, store.get);
  const sidebarState = useSyncExternalStore(sidebar.subscribe, sidebar.get);
  const road = useSyncExternalStore(saveRoad.state.subscribe, saveRoad.state.get);
  const [language] = useState(initialLanguage);
  const t = useMemo(() => translate(language), [language]);
  const narrow = useMediaQuery(NARROW_WINDOW);
  const [nativeChrome, setNativeChrome] = useState(true);
  const nativeChromeRef = useRef(true);
  const [splashUp, setSplashUp] = useState(splashForThisPage);
  const [splashHurry, setSplashHurry] = useState(0);
  const hideSplash = useCallback(() => setSplashUp(false), []);

  const actions = useMemo(() => {
    const openDialog = async () => {
      const paths = await chooseFilesToOpen(t, !isTouchAppleDevice(services.host, false));
      if (paths.length === 0) return;
      if (paths.length > 1) services.addRecent(paths.slice(1));
      await controller.open(paths[0]!, { via: 'menu' });
    };
    const save = () => {
      if (savingOffered(store.get())) void saveRoad.save();
    };
    const menu: MenuActions = {
      newDocument: () => void controller.newDocument(),
      openDialog: () => void openDialog(),
      save,
      saveAs: () => {
        if (saveAsOffered(store.get())) dispatchWindowEvent('app:open-saveas');
      },
      closeDocument: () => void controller.closeDocument(),
      // Acknowledged first, so the native side does not end the program while the page asks.
      quit: () => {
        void quitAck()
          .catch(() => undefined)
          .then(() => currentWindow.close())
          .catch((error: unknown) => DebugLog('quit: window close failed:', error));
      },
      toggleEdit: () => controller.toggleEdit(),
      toggleSource: () => void controller.toggleHtmlSource(),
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
      htmlSourceChanged: (text) => controller.htmlSourceChanged(text),
      viewDirty: () => controller.viewDirty(),
      zoomBy: (delta) => controller.zoomBy(delta),
      zoomReset: () => controller.zoomReset(),
      zoomTo: (zoom, path) => controller.zoomTo(zoom, path),
      componentFailed: () => controller.componentFailed(),
      startNewDocument: () => controller.startNewDocument(),
    };
    const decision = {
      decisionSave: () => void controller.decisionSave(),
      decisionRetry: () => void controller.decisionRetry(),
      decisionGoOn: () => void controller.decisionGoOn(),
      decisionCancel: () => controller.decisionCancel(),
    };
    return { menu, bar, view, decision };
  }, [t, services, store, sidebar, controller, saveRoad]);

  useEffect(() => {
    setMenuLabels(menuLabels(t)).catch(() => undefined);
  }, [t]);

  useEffect(() => {
    void saveRoad.start();
    return () => saveRoad.dispose();
  }, [saveRoad]);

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

  // Files handed over by the system: at mount and whenever the system says there are more.
  useEffect(() => {
    const drain = () =>
      void drainPendingOpens({
        take: takePendingOpen,
        log: DebugLog,
        hurrySplash: () => setSplashHurry((count) => count + 1),
        addRecent: services.addRecent,
        open: (path) => controller.open(path, { via: 'assoc' }),
      });
    drain();
    return listen('open-pending', drain);
  }, [services, controller]);

  useEffect(() => listen('menu', (id) => dispatchMenu(id, actions.menu)), [actions]);

  useEffect(() => {
    const removeAnswer = registerCloseAnswer(() => controller.windowCloseAnswer());
    const removeTest = registerDecisionPendingTest(() => controller.decisionPending());
    const removeHook = installWindowCloseHook({
      onCloseRequested: currentWindow.onCloseRequested,
      destroy: currentWindow.destroy,
      close: currentWindow.close,
      closeAnswer: askCloseAnswer,
      decisionPending: isDecisionPending,
      log: console.warn,
    });
    return () => {
      removeHook();
      removeAnswer();
      removeTest();
      controller.dispose();
    };
  }, [controller]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const shortcut = shortcutOf(event, nativeChromeRef.current);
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
  }, [actions, store, controller]);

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
            open: (path) => controller.open(path, { via: 'drag' }),
          }),
      ),
    [services, controller],
  );

  useEffect(() => {
    const onFocus = () => void controller.refresh('focus');
    window.addEventListener('focus', onFocus);
    return () => window.removeEventListener('focus', onFocus);
  }, [controller]);

  const draftable = state.decision ? controller.draftable() : null;
  const encoding = state.document?.encoding;
  const conflict = road.conflict?.path === state.document?.path ? road.conflict : null;
  const badgeFollows = !state.document || ['markdown', 'text', 'react', 'html', 'docx', 'sheet', 'pptx'].includes(state.document.kind);
  const saveStatus = (
    <>
      <SaveStateBadge
        phase={badgeFollows ? road.save.phase : null}
        protection={road.protection}
        t={t}
        retrySave={actions.bar.save}
        retryDraft={() => void saveRoad.flushDraft('manual-retry')}
      />
      {state.document && !narrow && (
        <SourceAutoSaveToggle
          on={road.autoSaveOn}
          phase={road.autoSavePhase}
          disabledReason={autoSaveDisabledReason(state, t)}
          t={t}
          toggle={(on) => saveRoad.setAutoSave(on)}
          retry={() => saveRoad.retryAutoSave()}
        />
      )}
    </>
  );

  return (
    <div className={`tiru-app${narrow ? ' tiru-app--narrow' : ''}`}>
      {!nativeChrome && <PageTitleBar t={t} />}
      <TopBar
        state={state}
        sidebarOpen={sidebarState.open}
        narrow={narrow}
        t={t}
        actions={actions.bar}
        saveStatus={saveStatus}
        autoSave={state.document ? { on: road.autoSaveOn, disabledReason: autoSaveDisabledReason(state, t), toggle: (on) => saveRoad.setAutoSave(on) } : null}
      />
      <main className="tiru-doc-well" data-tiru-document="">
        {state.decision && (
          <CloseProtectionBar
            action={state.decision}
            draftable={draftable}
            isProtected={draftable !== null && saveRoad.isProtected(draftable)}
            t={t}
            actions={actions.decision}
          />
        )}
        {encoding && encoding !== 'UTF-8' && <EncodingNotice encoding={encoding} t={t} />}
        {conflict && (
          <ConflictBar
            conflict={conflict}
            t={t}
            actions={{
              keepLocal: () => void saveRoad.conflicts.keepLocal(),
              loadDisk: () => void saveRoad.conflicts.loadDisk(),
              saveCopy: () => void saveRoad.conflicts.saveCopy(),
              overwrite: () => void saveRoad.conflicts.overwrite(),
            }}
          />
        )}
        {state.recoveryOffer && (
          <RecoveryOfferBar
            offer={state.recoveryOffer}
            baseText={state.baseText}
            t={t}
            actions={{ keep: () => saveRoad.keepRecoveredDraft(), discard: () => void saveRoad.discardRecoveredDraft() }}
          />
        )}
        {road.notice !== null && <SaveNotice text={road.notice} />}
        {state.message !== null ? (
          <div className="tiru-message" role="alert">
            {state.message}
          </div>
        ) : (
          <ViewHost
            state={state}
            language={language}
            splashUp={splashUp}
            needsWindowsDecoder={services.needsWindowsDecoder}
            actions={actions.view}
          />
        )}
      </main>
      {splashUp && <SplashScreen t={t} hurry={splashHurry} onGone={hideSplash} />}
    </div>
  );
}

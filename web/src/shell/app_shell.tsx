import { useCallback, useEffect, useMemo, useState, useSyncExternalStore, type ComponentType } from 'react';
import { ExportLossDialog } from '../conversion/export_loss_dialog';
import { autoSaveDisabledReason } from '../documents/save';
import { fillPlaceholder, translate } from '../i18n/translate';
import { baseName } from '../documents/paths';
import { AppearanceDialog } from '../settings/appearance_dialog';
import { DefaultAppDialog } from '../settings/default_apps/default_app_dialog';
import { NoticesDialog } from '../settings/notices_dialog';
import { SettingsPanel } from '../settings/settings_panel';
import { SkinChangeNotice } from '../settings/skin_change_notice';
import { SkinManager } from '../settings/skin_manager';
import { useLanguage, useSettingsContext } from '../settings/use_settings_context';
import { useTheme } from '../settings/use_theme';
import { openUpdateWebsite, pageUpdaterDeps } from '../settings/updater/page_updater_deps';
import { UpdateCard } from '../settings/updater/update_card';
import { UpdaterFlow } from '../settings/updater/updater_flow';
import '../settings/settings.css';
import { AgentChatHost } from '../agent/agent_chat_host';
import { AgentActivity } from './agent_activity';
import { useAgentControl } from './agent_control_effects';
import { useAgentRequests } from './agent_request_effects';
import { useSidebarAgentSync } from './sidebar_agent_effects';
import './agent_marks.css';
import { askCloseAnswer } from './close_slots';
import { CloseProtectionBar } from './close_protection_bar';
import { ConflictBar } from './conflict_bar';
import { EncodingNotice } from './encoding_notice';
import { useOpenInbox } from './open_inbox_effects';
import { PageTitleBar } from './page_title_bar';
import { RecoveryOfferBar } from './recovery_offer_bar';
import { ResumePrompt } from './resume_prompt';
import { SaveNotice } from './save_notice';
import { SaveStateBadge } from './save_state_badge';
import { DocumentTagBar } from './document_tag_bar';
import { SidebarPanel } from './sidebar_panel';
import { useShellActions } from './shell_actions';
import { createShellServices } from './shell_services';
import { saveAsEntries } from './save_as_service';
import { VersionHistoryPanel } from './version_history_panel';
import { SourceAutoSaveToggle } from './source_auto_save_toggle';
import { splashForThisPage } from './splash_decision';
import { SplashScreen } from './splash_screen';
import { TopBar } from './top_bar';
import { matchesMedia, NARROW_WINDOW, useMediaQuery } from './use_media_query';
import {
  useFileDrop,
  useFocusRefresh,
  useMenuEvents,
  useMenuLabels,
  useNativeChrome,
  usePendingOpens,
  useSaveRoad,
  useShortcutKeys,
  useSidebarData,
  useUsageStatistics,
  useWindowClose,
} from './use_shell_effects';
import type { ViewHostProps } from './view_host_props';

// The main window's application: one document at a time under the top bar.
export function AppShell({ ViewHost }: { ViewHost: ComponentType<ViewHostProps> }) {
  const [services] = useState(() => createShellServices(!matchesMedia(NARROW_WINDOW)));
  const { store, sidebar, controller, saveRoad } = services;
  const state = useSyncExternalStore(store.subscribe, store.get);
  const sidebarState = useSyncExternalStore(sidebar.subscribe, sidebar.get);
  const road = useSyncExternalStore(saveRoad.state.subscribe, saveRoad.state.get);
  const exportState = useSyncExternalStore(services.saveAs.state.subscribe, services.saveAs.state.get);
  const versionsState = useSyncExternalStore(services.versions.state.subscribe, services.versions.state.get);
  const [language, setLanguage] = useLanguage();
  const [theme, setTheme] = useTheme();
  const [skinManager] = useState(() => new SkinManager());
  const [appearanceOpen, setAppearanceOpen] = useState(false);
  const tagState = useSyncExternalStore(services.tags.shown.subscribe, services.tags.shown.get);
  const [agentActivity] = useState(() => new AgentActivity());
  const agentState = useSyncExternalStore(agentActivity.state.subscribe, agentActivity.state.get);
  const t = useMemo(() => translate(language), [language]);
  const updaterFlow = useMemo(() => new UpdaterFlow(pageUpdaterDeps(askCloseAnswer)), []);
  const narrow = useMediaQuery(NARROW_WINDOW);
  const [splashUp, setSplashUp] = useState(splashForThisPage);
  const [splashHurry, setSplashHurry] = useState(0);
  const hideSplash = useCallback(() => setSplashUp(false), []);
  const hurrySplash = useCallback(() => setSplashHurry((count) => count + 1), []);
  const actions = useShellActions(services, t);
  const [nativeChrome, nativeChromeRef] = useNativeChrome();
  const closeAppearance = useCallback(() => setAppearanceOpen(false), []);
  const settings = useSettingsContext({ t, language, setLanguage, theme, setTheme, nativeChrome, openAppearance: () => setAppearanceOpen(true) });

  useMenuLabels(t);
  useSaveRoad(services);
  useUsageStatistics();
  usePendingOpens(services, hurrySplash);
  useMenuEvents(actions);
  useWindowClose(services);
  useShortcutKeys(services, actions, nativeChromeRef);
  useFileDrop(services);
  useFocusRefresh(services);
  useSidebarData(services);
  useOpenInbox(services);
  useAgentControl(services, agentActivity, skinManager);
  useAgentRequests(services, agentActivity);
  useSidebarAgentSync(services);

  // The loss dialog belongs to the document it was asked for.
  const shownDocument = state.document?.revision.documentId ?? null;
  useEffect(() => services.saveAs.lossEvent({ type: 'documentLeft' }), [services, shownDocument, state.started]);
  // The version history belongs to the file it lists.
  const shownPath = state.document?.path ?? null;
  useEffect(() => services.versions.close(), [services, shownPath]);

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
        settingsMenu={(close) => <SettingsPanel context={{ ...settings, close }} />}
        saveAs={{ entries: saveAsEntries(state, t), busy: exportState.busy, run: (ext) => void services.saveAs.run({ ext }) }}
        openVersionHistory={() => void services.versions.open()}
      />
      {versionsState.open && state.document && (
        <VersionHistoryPanel history={services.versions} view={versionsState} shell={state} t={t} language={language} />
      )}
      <div className="tiru-body">
        {sidebarState.open && (
          <SidebarPanel state={sidebarState} activePath={state.document?.path ?? null} tags={tagState.index} t={t} actions={actions.sidebar} />
        )}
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
          {state.document && state.message === null && !state.officeEditing && !state.htmlEditing && state.htmlSource === null && (
            <DocumentTagBar path={state.document.path} tags={tagState.index} t={t} setTags={(path, list) => void services.tags.setTags([path], list)} />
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
          {road.notice !== null && (
            <SaveNotice text={road.notice} t={t} saveCopy={road.notice === road.copyNotice ? () => void saveRoad.saveCopy() : null} />
          )}
          {state.message !== null ? (
            <div className="tiru-message" role="alert">
              {state.message}
            </div>
          ) : state.opening !== null ? (
            <div className="tiru-opening" role="status" data-tiru-opening={state.opening}>
              {fillPlaceholder(t('openingFile'), 'name', baseName(state.opening))}
            </div>
          ) : (
            <ViewHost
              state={state}
              language={language}
              splashUp={splashUp}
              needsWindowsDecoder={services.needsWindowsDecoder}
              viewState={services.viewState}
              platform={services.platform}
              actions={actions.view}
            />
          )}
        </main>
      </div>
      {exportState.loss.dialog && (
        <ExportLossDialog
          losses={exportState.loss.dialog.losses}
          t={t}
          onContinue={() => void services.saveAs.continueAfterLoss()}
          onCancel={() => services.saveAs.lossEvent({ type: 'cancelled' })}
        />
      )}
      {road.busy && <div className="tiru-busy-overlay" data-tiru-busy-overlay="" aria-busy="true" />}
      {exportState.busy && (
        <div className="tiru-busy-overlay" data-tiru-busy-overlay="" aria-busy="true" role="status">
          {t('exporting')}
        </div>
      )}
      {appearanceOpen && (
        <AppearanceDialog t={t} language={language} theme={theme} setTheme={setTheme} manager={skinManager} onClose={closeAppearance} />
      )}
      <NoticesDialog t={t} />
      <DefaultAppDialog t={t} splashUp={splashUp} />
      <SkinChangeNotice t={t} language={language} manager={skinManager} />
      <UpdateCard t={t} flow={updaterFlow} openWebsite={openUpdateWebsite} />
      {sidebarState.notice && (
        <div className="tiru-toast" role="status" aria-live="polite">
          {sidebarState.notice.text}
          {sidebarState.notice.undo && (
            <button type="button" onClick={() => void services.mover.undo()}>
              {t('moveUndo')}
            </button>
          )}
        </div>
      )}
      <ResumePrompt path={state.document?.path ?? null} viewState={services.viewState} t={t} />
      {agentState.operating && (
        <div className="tiru-agent-operating" data-tiru-agent-operating="" role="status">
          {t('agentOperating')}
        </div>
      )}
      <AgentChatHost currentFile={state.document?.path ?? null} t={t} />
      {splashUp && <SplashScreen t={t} hurry={splashHurry} onGone={hideSplash} />}
    </div>
  );
}

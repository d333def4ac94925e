import { useEffect, useRef, useState, type ReactNode } from 'react';
import { SAVE_COPY, type SaveAsTarget } from '../conversion/save_as_matrix';
import {
  changedFlag,
  documentActionsApply,
  editModeOn,
  isEditableKind,
  savingOffered,
  topBarAlwaysShown,
  zoomShown,
} from '../documents/edit_modes';
import { baseName } from '../documents/paths';
import { shownFilePath } from '../documents/shown_file';
import type { ShellState } from '../documents/shell_state';
import type { Lookup } from '../i18n/translate';
import { TopBarMenu, anchorUnder, type MenuAnchor } from './top_bar_menu';
import { useTopBarReveal } from './use_top_bar_reveal';

export interface TopBarActions {
  toggleSidebar(): void;
  newDocument(): void;
  openDialog(): void;
  save(): void;
  closeDocument(): void;
  refresh(): void;
  toggleEdit(): void;
  toggleHtmlSource(): void;
  zoomIn(): void;
  zoomOut(): void;
  zoomReset(): void;
}

export interface TopBarProps {
  state: ShellState;
  sidebarOpen: boolean;
  narrow: boolean;
  t: Lookup;
  actions: TopBarActions;
  // The save state and the auto-save switch of the open document.
  saveStatus?: ReactNode;
  // The auto-save switch as the more-actions menu offers it in a narrow window.
  autoSave?: { on: boolean; disabledReason: string | null; toggle(on: boolean): void } | null;
  // The settings menu's content, given the way to close it.
  settingsMenu?: (close: () => void) => ReactNode;
  // The save-as menu's entries, whether an export is running, and how to run one.
  saveAs?: { entries: SaveAsTarget[]; busy: boolean; run(ext: string): void };
  openVersionHistory?(): void;
}

const percent = (zoom: number) => `${Math.round(zoom * 100)}%`;

// The strip across the top of the main window: new file, sidebar, the open file's name and
// the actions on it. Its controls fade while the user reads.
export function TopBar({ state, sidebarOpen, narrow, t, actions, saveStatus, autoSave, settingsMenu, saveAs, openVersionHistory }: TopBarProps) {
  const bar = useRef<HTMLElement>(null);
  const moreButton = useRef<HTMLButtonElement>(null);
  const settingsButton = useRef<HTMLButtonElement>(null);
  const saveAsButton = useRef<HTMLButtonElement>(null);
  const [moreMenu, setMoreMenu] = useState<MenuAnchor | null>(null);
  const [saveAsAnchor, setSaveAsAnchor] = useState<MenuAnchor | null>(null);
  const [settingsAnchor, setSettingsAnchor] = useState<MenuAnchor | null>(null);
  const atBar = useTopBarReveal(bar);
  // While another file is opening or failed to open, the previous document's actions are hidden.
  const acting = documentActionsApply(state);
  const document = acting ? state.document : null;
  const kind = document?.kind;
  const shownPath = shownFilePath(state);
  const label = shownPath ? baseName(shownPath) : t('untitledDoc');
  const revealed = atBar || moreMenu !== null || settingsAnchor !== null || saveAsAnchor !== null || topBarAlwaysShown(state);
  const saveAsEntries = (acting && saveAs?.entries) || [];
  const saveAsBusy = saveAs?.busy ?? false;
  const saveAsLabel = saveAsBusy ? t('exporting') : `${t('saveAs')}${narrow ? '…' : ' ▾'}`;
  const openSaveAs = () => {
    const button = narrow ? moreButton.current : saveAsButton.current;
    if (button && !saveAsBusy) setSaveAsAnchor(anchorUnder(button));
  };
  const openSaveAsRef = useRef(openSaveAs);
  openSaveAsRef.current = openSaveAs;
  useEffect(() => {
    const onOpen = () => openSaveAsRef.current();
    window.addEventListener('app:open-saveas', onOpen);
    return () => window.removeEventListener('app:open-saveas', onOpen);
  }, []);
  const editing = editModeOn(state);
  const showZoom = acting && zoomShown(state);
  const closeMenu = () => setMoreMenu(null);
  const closeSettings = () => setSettingsAnchor(null);
  const fromMenu = (run: () => void) => () => {
    closeMenu();
    run();
  };

  const zoomControls = (
    <>
      <button type="button" className="tiru-topbar-zoom" title={t('zoomOut')} onClick={actions.zoomOut}>
        −
      </button>
      <button
        type="button"
        className={`tiru-topbar-zoom-value${state.zoom === 1 ? '' : ' tiru-accent'}`}
        title={t('resetZoom')}
        onClick={actions.zoomReset}
      >
        {percent(state.zoom)}
      </button>
      <button type="button" className="tiru-topbar-zoom" title={t('zoomIn')} onClick={actions.zoomIn}>
        +
      </button>
    </>
  );

  return (
    <header
      ref={bar}
      className={`tiru-topbar${revealed ? '' : ' tiru-topbar--calm'}`}
      data-tiru-topbar="baseline-plus-c32"
    >
      <button type="button" className="tiru-topbar-lead" title={t('newFile')} aria-label={t('newFile')} onClick={actions.newDocument}>
        +
      </button>
      <button
        type="button"
        className={`tiru-topbar-lead tiru-sidebar-toggle${sidebarOpen ? ' tiru-sidebar-toggle--open' : ''}`}
        aria-label={sidebarOpen ? t('collapseSidebar') : t('expandSidebar')}
        title={sidebarOpen ? t('collapse') : t('more')}
        aria-pressed={sidebarOpen}
        onClick={actions.toggleSidebar}
      >
        <span className="tiru-sidebar-toggle-panel" />
      </button>
      <div
        className="tiru-topbar-lead tiru-file-identity"
        data-tiru-file-identity=""
        title={label}
        aria-label={`${t('currentFile')}: ${label}`}
      >
        <span aria-hidden="true">▤</span> <b>{label}</b>
      </div>
      <div className="tiru-topbar-space" />
      <div className="tiru-topbar-actions" data-tiru-topbar-actions="">
        {kind === 'html' && state.htmlSource === null && (
          <button type="button" onClick={actions.toggleEdit}>
            {state.htmlEditing ? t('preview') : t('edit')}
          </button>
        )}
        {isEditableKind(document) && (
          <button type="button" title={t('officeEditHint')} onClick={actions.toggleEdit}>
            {editing ? t('preview') : t('edit')}
          </button>
        )}
        {kind === 'html' && (
          <button type="button" title={t('sourceHint')} onClick={actions.toggleHtmlSource}>
            {state.htmlSource !== null ? t('exitSource') : t('source')}
          </button>
        )}
        {kind === 'react' && (
          <button type="button" title={t('reactSourceHint')} onClick={actions.toggleEdit}>
            {state.reactSourceMode ? t('preview') : t('source')}
          </button>
        )}
        {acting && saveStatus}
        {acting && savingOffered(state) && (
          <button type="button" onClick={actions.save}>
            {changedFlag(state) ? '● ' : ''}
            {t('save')}
          </button>
        )}
        {saveAsEntries.length > 0 && !narrow && (
          <button ref={saveAsButton} type="button" title={t('saveAsHint')} disabled={saveAsBusy} data-tiru-save-as-button="" onClick={openSaveAs}>
            {saveAsLabel}
          </button>
        )}
        <button type="button" onClick={actions.openDialog}>
          {t('open')}
        </button>
        {document && !narrow && (
          <button type="button" title={t('closeHint')} onClick={actions.closeDocument}>
            ✕ {t('close')}
          </button>
        )}
        {showZoom && !narrow && zoomControls}
        {!narrow && settingsMenu && (
          <button
            ref={settingsButton}
            type="button"
            title={t('settings')}
            aria-label={t('settings')}
            aria-expanded={settingsAnchor !== null}
            data-tiru-settings-button=""
            onClick={() => setSettingsAnchor(settingsAnchor ? null : anchorUnder(settingsButton.current!))}
          >
            ⚙
          </button>
        )}
        {(narrow || document) && (
          <button
            ref={moreButton}
            type="button"
            aria-label={t('moreActions')}
            aria-expanded={moreMenu !== null}
            onClick={() => setMoreMenu(moreMenu ? null : anchorUnder(moreButton.current!))}
          >
            ⋯
          </button>
        )}
      </div>
      {moreMenu && (
        <TopBarMenu anchor={moreMenu} label={t('moreActions')} onClose={closeMenu}>
          {narrow && saveAsEntries.length > 0 && (
            <button type="button" role="menuitem" disabled={saveAsBusy} onClick={fromMenu(openSaveAs)}>
              {saveAsLabel}
            </button>
          )}
          {narrow && autoSave && (
            <button
              type="button"
              role="menuitemcheckbox"
              aria-checked={autoSave.on}
              disabled={autoSave.disabledReason !== null}
              title={autoSave.disabledReason ?? undefined}
              onClick={fromMenu(() => autoSave.toggle(!autoSave.on))}
            >
              {autoSave.on ? '● ' : '○ '}
              {t('autoSave')}
            </button>
          )}
          {narrow && showZoom && <div className="tiru-menu-row">{zoomControls}</div>}
          {narrow && document && (
            <button type="button" role="menuitem" onClick={fromMenu(actions.closeDocument)}>
              ✕ {t('close')}
            </button>
          )}
          <button type="button" role="menuitem" disabled={!document} onClick={fromMenu(actions.refresh)}>
            {t('refreshFromDisk')}
          </button>
          {openVersionHistory && (
            <button type="button" role="menuitem" disabled={!document} onClick={fromMenu(openVersionHistory)}>
              {t('versionHistory')}
            </button>
          )}
          {narrow && settingsMenu && (
            <button type="button" role="menuitem" onClick={fromMenu(() => setSettingsAnchor(anchorUnder(moreButton.current!)))}>
              ⚙ {t('settings')}
            </button>
          )}
        </TopBarMenu>
      )}
      {saveAsAnchor && saveAs && (
        <TopBarMenu anchor={saveAsAnchor} label={t('saveAsTitle')} onClose={() => setSaveAsAnchor(null)}>
          {saveAsEntries.map((entry) => (
            <button
              key={entry.ext}
              type="button"
              role="menuitem"
              data-tiru-save-as-target={entry.ext}
              onClick={() => {
                setSaveAsAnchor(null);
                saveAs.run(entry.ext);
              }}
            >
              {entry.ext === SAVE_COPY ? entry.label : `${entry.label}  ·  .${entry.ext}`}
            </button>
          ))}
        </TopBarMenu>
      )}
      {settingsAnchor && settingsMenu && (
        <TopBarMenu anchor={settingsAnchor} label={t('settings')} onClose={closeSettings}>
          {settingsMenu(closeSettings)}
        </TopBarMenu>
      )}
    </header>
  );
}

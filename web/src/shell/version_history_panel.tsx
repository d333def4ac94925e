import { useState } from 'react';
import type { FileVersionEntry } from '../bridge/commands/records';
import type { ShellState } from '../documents/shell_state';
import { textVersionKind, type VersionHistory, type VersionHistoryState } from '../documents/version_history';
import { fillPlaceholders, type Lookup, type UiLanguage } from '../i18n/translate';
import './version_history.css';

// "2026-12-17 10:04 · 3 KiB": the local time and the size in whole KiB, at least 1.
export function versionRowText(entry: FileVersionEntry, language: UiLanguage): string {
  const time = new Date(entry.createdAtMs).toLocaleString(language === 'zh' ? 'zh-CN' : 'en-US');
  return `${time} · ${Math.max(1, Math.ceil(entry.size / 1024))} KiB`;
}

// What the compare column of the current version shows: the editor text, or the HTML source.
function currentText(state: ShellState): string {
  if (state.document?.kind === 'html') return state.htmlSource ?? '';
  return state.editorText;
}

interface Props {
  history: VersionHistory;
  view: VersionHistoryState;
  shell: ShellState;
  t: Lookup;
  language: UiLanguage;
}

export function VersionHistoryPanel({ history, view, shell, t, language }: Props) {
  const [menuFor, setMenuFor] = useState<string | null>(null);
  const { entries, selection, message } = view;
  const compareAsText = textVersionKind(shell) !== null && selection?.content !== null;
  return (
    <div className="tiru-versions" role="dialog" aria-label={t('versionHistory')} data-tiru-version-history="open">
      <header className="tiru-versions-head">
        <strong>{t('versionHistory')}</strong>
        <span className="tiru-versions-caption">{t('versionCaption')}</span>
        <button type="button" onClick={() => history.close()}>
          {t('close')}
        </button>
      </header>
      {message !== null && (
        <div className="tiru-versions-message" role="alert">
          {message}
        </div>
      )}
      <div className="tiru-versions-body">
        <div className="tiru-versions-timeline" role="listbox" aria-label={t('versionTimeline')}>
          <div role="option" aria-selected={selection === null} className="tiru-versions-row" onClick={() => history.clearSelection()}>
            <span aria-hidden="true">● </span>
            {t('versionCurrent')}
          </div>
          {entries.length === 0 && <p className="tiru-versions-empty">{t('versionEmpty')}</p>}
          {entries.map((entry) => {
            const selected = selection?.entry.id === entry.id;
            return (
              <div
                key={entry.id}
                role="option"
                aria-selected={selected}
                className="tiru-versions-row"
                data-tiru-version-entry={entry.id}
                {...(selected ? { 'data-tiru-version-selected': 'true' } : {})}
                onClick={() => void history.select(entry)}
                onDoubleClick={() => void history.restore(entry)}
              >
                <span className="tiru-versions-when">{versionRowText(entry, language)}</span>
                <button
                  type="button"
                  title={t('versionRestoreTip')}
                  aria-label={t('versionRestoreTip')}
                  onClick={(event) => {
                    event.stopPropagation();
                    void history.restore(entry);
                  }}
                >
                  <span aria-hidden="true">↶ </span>
                  {t('versionRestore')}
                </button>
                <button
                  type="button"
                  aria-label={t('versionActions')}
                  aria-expanded={menuFor === entry.id}
                  onClick={(event) => {
                    event.stopPropagation();
                    setMenuFor(menuFor === entry.id ? null : entry.id);
                  }}
                >
                  ⋯
                </button>
                {menuFor === entry.id && (
                  <div className="tiru-versions-menu" role="menu" aria-label={t('versionActions')}>
                    <button
                      type="button"
                      role="menuitem"
                      onClick={(event) => {
                        event.stopPropagation();
                        setMenuFor(null);
                        void history.remove(entry);
                      }}
                    >
                      <span aria-hidden="true">× </span>
                      {t('versionDelete')}
                    </button>
                  </div>
                )}
              </div>
            );
          })}
        </div>
        {selection && (
          <div className="tiru-versions-compare" data-tiru-version-compare={compareAsText ? 'side-by-side' : 'binary-package'}>
            <button type="button" onClick={() => history.clearSelection()}>
              <span aria-hidden="true">← </span>
              {t('versionBack')}
            </button>
            {compareAsText ? (
              <div className="tiru-versions-columns">
                <section>
                  <h4>{t('versionCurrentDraft')}</h4>
                  <pre>{currentText(shell)}</pre>
                </section>
                <section>
                  <h4>{t('versionSelected')}</h4>
                  <pre>{selection.content}</pre>
                </section>
              </div>
            ) : (
              <>
                <p>{fillPlaceholders(t('versionPackage'), { size: selection.entry.size, fingerprint: selection.entry.fingerprint })}</p>
                <p>{t('versionPackageNote')}</p>
              </>
            )}
          </div>
        )}
      </div>
      <footer className="tiru-versions-status">{t('versionStatus')}</footer>
    </div>
  );
}

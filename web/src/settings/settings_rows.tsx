import type { ReactNode } from 'react';
import type { UiLanguage } from '../i18n/translate';
import { openDefaultAppDialog } from './default_apps/default_open_request';
import { OPEN_NOTICES_EVENT } from './notices';
import type { SettingsContext } from './settings_context';
import type { Theme } from './theme_store';

// One row of the settings menu. Rows show in the order of `order`; a new row is one more
// declaration here (leave gaps in the numbers for rows added later).
export interface SettingsRow {
  id: string;
  order: number;
  shown?(context: SettingsContext): boolean;
  render(context: SettingsContext): ReactNode;
}

function Choice({ on, title, label, choose }: { on: boolean; title?: string; label: string; choose(): void }) {
  return (
    <button type="button" className={`tiru-choice${on ? ' tiru-choice--on' : ''}`} aria-pressed={on} title={title} onClick={choose}>
      {label}
    </button>
  );
}

const LANGUAGES: { id: UiLanguage; label: string; title: string }[] = [
  { id: 'zh', label: '中', title: '中文' },
  { id: 'en', label: 'E', title: 'English' },
];

const THEMES: { id: Theme; label: 'themeLight' | 'themeDark'; title: 'themeLightTip' | 'themeDarkTip' }[] = [
  { id: 'light', label: 'themeLight', title: 'themeLightTip' },
  { id: 'dark', label: 'themeDark', title: 'themeDarkTip' },
];

const closingFirst = (context: SettingsContext, run: () => void) => () => {
  context.close();
  run();
};

const AUTO_SAVE_TEXTS: Record<UiLanguage, { caption: string; tiruCreated: string; external: string; aria: string }> = {
  zh: { caption: '源文件自动保存默认值', tiruCreated: 'Tiru 新建文件', external: '已有外部文件', aria: '自动保存默认值' },
  en: { caption: 'Source auto-save defaults', tiruCreated: 'New Tiru files', external: 'Existing external files', aria: 'auto save default' },
};

function AutoSaveDefaults({ language, autoSaveDefaults }: SettingsContext) {
  const texts = AUTO_SAVE_TEXTS[language];
  const defaults = autoSaveDefaults!;
  const switchFor = (origin: 'tiru-created' | 'external', label: string, on: boolean) => (
    <label className="tiru-settings-switch">
      <input type="checkbox" role="switch" checked={on} aria-label={`${label} ${texts.aria}`} onChange={(event) => defaults.change(origin, event.target.checked)} />
      {label}
    </label>
  );
  return (
    <div className="tiru-settings-group" data-tiru-settings-autosave="">
      <div className="tiru-settings-caption">{texts.caption}</div>
      {switchFor('tiru-created', texts.tiruCreated, defaults.tiruCreated)}
      {switchFor('external', texts.external, defaults.external)}
    </div>
  );
}

export const SETTINGS_ROWS: readonly SettingsRow[] = [
  {
    id: 'heading',
    order: 10,
    render: ({ t }) => <div className="tiru-settings-heading">{t('settings')}</div>,
  },
  {
    id: 'language',
    order: 20,
    render: ({ t, language, setLanguage }) => (
      <div className="tiru-settings-row">
        <span>{t('language')}</span>
        <span className="tiru-choices">
          {LANGUAGES.map((entry) => (
            <Choice key={entry.id} on={language === entry.id} title={entry.title} label={entry.label} choose={() => setLanguage(entry.id)} />
          ))}
        </span>
      </div>
    ),
  },
  {
    id: 'theme',
    order: 30,
    render: ({ t, theme, setTheme }) => (
      <div className="tiru-settings-row">
        <span>{t('appearance')}</span>
        <span className="tiru-choices">
          {THEMES.map((entry) => (
            <Choice key={entry.id} on={theme === entry.id} title={t(entry.title)} label={t(entry.label)} choose={() => setTheme(entry.id)} />
          ))}
        </span>
      </div>
    ),
  },
  {
    id: 'appearance',
    order: 40,
    render: (context) => (
      <button type="button" role="menuitem" className="tiru-settings-link" onClick={closingFirst(context, context.openAppearance)}>
        {context.t('appearanceMore')}
      </button>
    ),
  },
  {
    id: 'auto-save-defaults',
    order: 50,
    shown: (context) => context.autoSaveDefaults !== null,
    render: (context) => <AutoSaveDefaults {...context} />,
  },
  {
    // With a native menu the update check is its menu item.
    id: 'update',
    order: 60,
    shown: (context) => !context.nativeChrome,
    render: (context) => (
      <div className="tiru-settings-row" data-tiru-settings-update="">
        <span>{context.t('menuCheckUpdate')}</span>
        <button type="button" onClick={closingFirst(context, () => window.dispatchEvent(new CustomEvent('velt:check-update')))}>
          {context.t('updCheckNow')}
        </button>
      </div>
    ),
  },
  {
    id: 'legal',
    order: 70,
    render: (context) => (
      <div className="tiru-settings-row">
        <span>{context.t('setLegal')}</span>
        <button type="button" onClick={closingFirst(context, () => window.dispatchEvent(new CustomEvent(OPEN_NOTICES_EVENT)))}>
          {context.t('ossOpen')}
        </button>
      </div>
    ),
  },
  {
    id: 'usage-statistics',
    order: 75,
    shown: (context) => context.statistics !== null,
    render: ({ t, statistics }) => (
      <label className="tiru-settings-switch tiru-settings-statistics" title={t('setStatisticsHint')}>
        <input type="checkbox" role="switch" checked={statistics!.on} onChange={(event) => statistics!.set(event.target.checked)} />
        <span>
          {t('setStatistics')}
          <span className="tiru-settings-hint">{t('setStatisticsHint')}</span>
        </span>
      </label>
    ),
  },
  {
    id: 'default-apps',
    order: 80,
    render: (context) => (
      <button type="button" role="menuitem" className="tiru-settings-link" onClick={closingFirst(context, () => openDefaultAppDialog({ reason: 'settings' }))}>
        {context.t('dopAction')}
      </button>
    ),
  },
  {
    id: 'version',
    order: 90,
    shown: (context) => context.version !== '',
    render: ({ t, version }) => (
      <div className="tiru-settings-row tiru-settings-version">
        <span>{t('setVersion')}</span>
        <span className="tiru-selectable">v{version}</span>
      </div>
    ),
  },
];

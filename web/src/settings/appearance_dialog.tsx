import { useState } from 'react';
import type { Lookup, UiLanguage } from '../i18n/translate';
import { ACCENTS, CUSTOM_ACCENT } from './accents';
import type { CustomSkin } from './custom_skins';
import { ModalFrame } from './modal_frame';
import { DEFAULT_SKIN, SOFT_UI_SKIN, type SkinManager, type SkinPrefs } from './skin_manager';
import type { Theme } from './theme_store';
import { useSkinState } from './use_skin_state';

export interface AppearanceDialogProps {
  t: Lookup;
  language: UiLanguage;
  theme: Theme;
  setTheme(theme: Theme): void;
  manager: SkinManager;
  onClose(): void;
}

const BUILTIN_CARDS = [
  { id: DEFAULT_SKIN, name: 'skinDefault', description: 'skinDefaultDesc' },
  { id: SOFT_UI_SKIN, name: 'skinNeu', description: 'skinNeuDesc' },
] as const;

function SkinChip({ skin, theme, on, t, choose, remove }: { skin: CustomSkin; theme: Theme; on: boolean; t: Lookup; choose(): void; remove(): void }) {
  const [asking, setAsking] = useState(false);
  const palette = theme === 'dark' ? skin.dark : skin.light;
  return (
    <span className={`tiru-skin-chip${on ? ' tiru-skin-chip--on' : ''}`} data-tiru-skin-chip={skin.id}>
      <button type="button" className="tiru-skin-chip-choose" aria-pressed={on} onClick={choose}>
        <span className="tiru-swatches" aria-hidden="true">
          {[palette.base, palette.shadow, palette.highlight, palette.accent].map((colour, index) => (
            <span key={index} className="tiru-swatch" style={{ background: colour }} />
          ))}
        </span>
        {/* the agent's name for it, shown as text */}
        <span className="tiru-skin-chip-name">{skin.name}</span>
      </button>
      <button
        type="button"
        className="tiru-skin-chip-remove"
        aria-label={asking ? t('skinRemoveConfirm') : t('skinRemove')}
        title={asking ? t('skinRemoveConfirm') : t('skinRemove')}
        onClick={() => (asking ? remove() : setAsking(true))}
        onMouseLeave={() => setAsking(false)}
        onBlur={() => setAsking(false)}
      >
        {asking ? t('skinRemoveConfirm') : '×'}
      </button>
    </span>
  );
}

// Light or dark, the skin, the agent's custom skins and, under Soft UI, the accent.
export function AppearanceDialog({ t, language, theme, setTheme, manager, onClose }: AppearanceDialogProps) {
  const { prefs, skins } = useSkinState(manager);
  const choose = (change: Partial<SkinPrefs>) => manager.change({ ...prefs, ...change }, 'user');

  return (
    <ModalFrame label={t('appearanceTitle')} onClose={onClose} className="tiru-appearance">
      <h2 className="tiru-dialog-title">{t('appearanceTitle')}</h2>

      <section className="tiru-appearance-section">
        <h3>{t('appearanceMode')}</h3>
        <div className="tiru-choices">
          {(['light', 'dark'] as const).map((id) => (
            <button key={id} type="button" className={`tiru-choice${theme === id ? ' tiru-choice--on' : ''}`} aria-pressed={theme === id} onClick={() => setTheme(id)}>
              {t(id === 'light' ? 'themeLightTip' : 'themeDarkTip')}
            </button>
          ))}
        </div>
      </section>

      <section className="tiru-appearance-section">
        <h3>{t('skin')}</h3>
        <div className="tiru-skin-cards">
          {BUILTIN_CARDS.map((card) => (
            <button
              key={card.id}
              type="button"
              className={`tiru-card${prefs.skin === card.id ? ' tiru-card--on' : ''}`}
              aria-pressed={prefs.skin === card.id}
              data-tiru-skin-card={card.id}
              onClick={() => choose({ skin: card.id })}
            >
              <span className={`tiru-skin-preview tiru-skin-preview--${card.id}`} aria-hidden="true">
                <span className="tiru-skin-preview-bar" />
                <span className="tiru-skin-preview-button" />
                <span className="tiru-skin-preview-well" />
              </span>
              <span className="tiru-card-name">{t(card.name)}</span>
              <span className="tiru-card-description">{t(card.description)}</span>
            </button>
          ))}
        </div>
      </section>

      <section className="tiru-appearance-section">
        <h3>{t('skinMine')}</h3>
        {skins.length === 0 ? (
          <p className="tiru-muted">{t('skinMineEmpty')}</p>
        ) : (
          <div className="tiru-skin-chips">
            {skins.map((skin) => (
              <SkinChip
                key={skin.id}
                skin={skin}
                theme={theme}
                on={prefs.skin === skin.id}
                t={t}
                choose={() => choose({ skin: skin.id })}
                remove={() => manager.deleteCustomSkin(skin.id, 'user')}
              />
            ))}
          </div>
        )}
      </section>

      {prefs.skin === SOFT_UI_SKIN && (
        <section className="tiru-appearance-section" data-tiru-accents="">
          <h3>{t('accentColor')}</h3>
          <div className="tiru-accents">
            {ACCENTS.map((accent) => (
              <button
                key={accent.id}
                type="button"
                className={`tiru-accent-dot${prefs.accent === accent.id ? ' tiru-accent-dot--on' : ''}`}
                style={{ background: theme === 'dark' ? accent.dark : accent.light }}
                title={accent.name[language]}
                aria-label={accent.name[language]}
                aria-pressed={prefs.accent === accent.id}
                onClick={() => choose({ accent: accent.id })}
              />
            ))}
            <label className={`tiru-accent-custom${prefs.accent === CUSTOM_ACCENT ? ' tiru-accent-dot--on' : ''}`} title={t('accentCustom')}>
              <input type="color" aria-label={t('accentCustom')} value={prefs.custom.toLowerCase()} onChange={(event) => choose({ accent: CUSTOM_ACCENT, custom: event.target.value })} />
              {t('accentCustom')}
            </label>
          </div>
          <p className="tiru-muted tiru-appearance-hint">{t('accentHint')}</p>
        </section>
      )}

      <div className="tiru-dialog-buttons">
        <button type="button" className="tiru-primary" onClick={onClose}>
          {t('appearanceDone')}
        </button>
      </div>
    </ModalFrame>
  );
}

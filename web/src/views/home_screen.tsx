import type { Lookup } from '../i18n/translate';

// Shown while no document is open and nothing was typed: a click starts a new document.
export function HomeScreen({ t, onStart }: { t: Lookup; onStart(): void }) {
  return (
    <div className="tiru-home" data-tiru-view="HomeScreen" onClick={onStart}>
      <div className="tiru-home-column">
        <h1>{t('homeWelcome')}</h1>
        <hr />
        <p>{t('pleaseEnter')}</p>
      </div>
    </div>
  );
}

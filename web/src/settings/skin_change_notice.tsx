import { useEffect, useState } from 'react';
import { fillPlaceholder, type Lookup, type UiLanguage } from '../i18n/translate';
import { SKIN_CHANGE_EVENT, type SkinChangeDetail, type SkinManager } from './skin_manager';

export const SKIN_NOTICE_MS = 8_000;

// After an agent changed the skin: what it switched to, with Undo, for 8 seconds.
export function SkinChangeNotice({ t, language, manager }: { t: Lookup; language: UiLanguage; manager: SkinManager }) {
  const [shown, setShown] = useState<{ skin: string; at: number } | null>(null);

  useEffect(() => {
    const onChange = (event: Event) => {
      const detail = (event as CustomEvent<SkinChangeDetail>).detail;
      if (detail?.by === 'agent') setShown({ skin: detail.prefs.skin, at: Date.now() });
    };
    window.addEventListener(SKIN_CHANGE_EVENT, onChange);
    return () => window.removeEventListener(SKIN_CHANGE_EVENT, onChange);
  }, []);

  useEffect(() => {
    if (!shown) return;
    const timer = window.setTimeout(() => setShown(null), SKIN_NOTICE_MS);
    return () => window.clearTimeout(timer);
  }, [shown]);

  if (!shown) return null;
  const undo = () => {
    setShown(null);
    manager.undo('user');
  };
  return (
    <div className="tiru-skin-notice" role="status" data-tiru-skin-notice="">
      <span>{fillPlaceholder(t('skinChanged'), 'name', manager.displayName(shown.skin, language))}</span>
      <button type="button" onClick={undo}>
        {t('skinUndo')}
      </button>
    </div>
  );
}

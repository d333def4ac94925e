import { useEffect, useState } from 'react';
import type { Lookup } from '../i18n/translate';

const FADE_AT_MS = 4_200;
const GONE_AT_MS = 5_000;
const QUICK_FADE_MS = 380;

export interface SplashScreenProps {
  t: Lookup;
  // Grows when files handed over by the system arrive: the splash then fades at once.
  hurry: number;
  onGone(): void;
}

export function SplashScreen({ t, hurry, onGone }: SplashScreenProps) {
  const [fading, setFading] = useState(false);
  const [quick, setQuick] = useState(false);

  useEffect(() => {
    const fade = setTimeout(() => setFading(true), FADE_AT_MS);
    const gone = setTimeout(onGone, GONE_AT_MS);
    return () => {
      clearTimeout(fade);
      clearTimeout(gone);
    };
  }, [onGone]);

  useEffect(() => {
    if (!quick) return;
    setFading(true);
    const gone = setTimeout(onGone, QUICK_FADE_MS);
    return () => clearTimeout(gone);
  }, [quick, onGone]);

  useEffect(() => {
    if (hurry > 0) setQuick(true);
  }, [hurry]);

  useEffect(() => {
    const onKey = () => setQuick(true);
    window.addEventListener('keydown', onKey, { once: true });
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  return (
    <div
      className={`tiru-splash${fading ? ' tiru-splash--fading' : ''}${quick ? ' tiru-splash--quick' : ''}`}
      data-tiru-splash=""
      onClick={() => setQuick(true)}
    >
      <div className="tiru-splash-name">
        <span className="tiru-accent">H</span>arnic Tiru
      </div>
      <div className="tiru-splash-words">
        Open <span className="tiru-accent">Anything</span>
      </div>
      <div className="tiru-splash-sub">{t('splashSub')}</div>
      <div className="tiru-splash-signature">{t('signature')}</div>
    </div>
  );
}

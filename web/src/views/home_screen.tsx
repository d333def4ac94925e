import { useEffect } from 'react';
import type { Lookup } from '../i18n/translate';

// A key that types a character, pressed outside any field of the page.
function typedCharacter(event: KeyboardEvent): string | null {
  if (event.ctrlKey || event.metaKey || event.altKey || event.isComposing || event.key.length !== 1) return null;
  const target = event.target as HTMLElement | null;
  if (target?.closest?.('input, textarea, select, [contenteditable="true"]')) return null;
  return event.key;
}

// Shown while no document is open and nothing was typed: a click starts a new document, and
// so does typing, whose first character becomes the document's text.
export function HomeScreen({ t, onStart, listening }: { t: Lookup; onStart(text?: string): void; listening: boolean }) {
  useEffect(() => {
    if (!listening) return;
    const onKey = (event: KeyboardEvent) => {
      const text = typedCharacter(event);
      if (text === null) return;
      event.preventDefault();
      onStart(text);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onStart, listening]);
  return (
    <div className="tiru-home" data-tiru-view="HomeScreen" onClick={() => onStart()}>
      <div className="tiru-home-column">
        <h1>{t('homeWelcome')}</h1>
        <hr />
        <p>{t('pleaseEnter')}</p>
      </div>
    </div>
  );
}

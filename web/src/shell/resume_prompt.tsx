import { useEffect, useState } from 'react';
import {
  RESUME_EVENT, resumeCandidate, resumeLabel, scheduleResumePrompt, type ReadingPosition,
} from '../documents/reading_positions';
import type { ViewStateMemory } from '../documents/view_state';
import { fillPlaceholder, type Lookup } from '../i18n/translate';

// Offers to continue where the user last stopped reading the open document.
export function ResumePrompt({ path, viewState, t }: { path: string | null; viewState: ViewStateMemory; t: Lookup }) {
  const [shown, setShown] = useState<ReadingPosition | null>(null);
  useEffect(() => {
    if (path === null) {
      setShown(null);
      return;
    }
    // A position of this run is restored by the view itself.
    const restoredThisRun = viewState.read(path).scrollRatio > 0;
    return scheduleResumePrompt(resumeCandidate(path), restoredThisRun, setShown, () => setShown(null));
  }, [path, viewState]);

  if (!shown || path === null) return null;
  const label = resumeLabel(shown);
  return (
    <div className="tiru-resume" role="status">
      <span>📖 {fillPlaceholder(t(label.key), 'n', label.n)}</span>
      <button
        type="button"
        onClick={() => {
          window.dispatchEvent(new CustomEvent(RESUME_EVENT, { detail: { path, ratio: shown.ratio } }));
          setShown(null);
        }}
      >
        {t('resumeGo')}
      </button>
      <button type="button" title={t('close')} aria-label={t('close')} onClick={() => setShown(null)}>
        ✕
      </button>
    </div>
  );
}

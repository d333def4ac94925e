import type { Lookup } from '../i18n/translate';
import './save_road.css';

// A failed save or conflict action, shown above the document without hiding it; a failure
// that a copy elsewhere gets round offers to save one.
export function SaveNotice({ text, t, saveCopy }: { text: string; t: Lookup; saveCopy: (() => void) | null }) {
  return (
    <div className="tiru-save-bar tiru-save-notice" role="alert" data-tiru-save-notice="">
      <span>{text}</span>
      {saveCopy && (
        <span className="tiru-save-bar-buttons">
          <button type="button" onClick={saveCopy}>
            {t('saveACopy')}
          </button>
        </span>
      )}
    </div>
  );
}

import type { RecoveryOffer } from '../documents/shell_state';
import type { Lookup } from '../i18n/translate';
import './save_road.css';
import { userOnly } from '../agent/ui_controls';

export interface RecoveryOfferActions {
  keep(): void;
  discard(): void;
}

// A recovery draft that differs from the file was restored when it opened.
export function RecoveryOfferBar({ offer, baseText, t, actions }: { offer: RecoveryOffer; baseText: string; t: Lookup; actions: RecoveryOfferActions }) {
  const unchanged = baseText === offer.fileText;
  return (
    <div className="tiru-save-bar" role="status" data-tiru-file-draft-recovery="offered">
      <span>{t(unchanged ? 'fileDraftRecovered' : 'fileDraftRecoveredWithExternalChange')}</span>
      <span className="tiru-save-bar-buttons">
        <button type="button" onClick={actions.keep}>
          {t('fileDraftKeep')}
        </button>
        <button type="button" {...userOnly} onClick={actions.discard}>
          {t('fileDraftDiscard')}
        </button>
      </span>
    </div>
  );
}

import type { Lookup } from '../i18n/translate';
import { LOSS_TEXT_KEYS, type ExportLossCode } from './export_loss_check';
import './export_loss_dialog.css';

// Non-modal: the document stays readable underneath while the user decides.
export function ExportLossDialog({ losses, t, onContinue, onCancel }: { losses: ExportLossCode[]; t: Lookup; onContinue: () => void; onCancel: () => void }) {
  return (
    <div className="tiru-export-loss" role="dialog" aria-modal="false" aria-labelledby="tiru-export-loss-title" data-tiru-export-loss-preview="1">
      <strong id="tiru-export-loss-title">{t('advancedExportLossTitle')}</strong>
      <ul>
        {losses.map((code) => (
          <li key={code} data-loss={code}>
            {t(LOSS_TEXT_KEYS[code])}
          </li>
        ))}
      </ul>
      <div className="tiru-export-loss-buttons">
        <button type="button" onClick={onCancel}>
          {t('advancedExportCancel')}
        </button>
        <button type="button" data-primary="1" onClick={onContinue}>
          {t('advancedExportContinue')}
        </button>
      </div>
    </div>
  );
}

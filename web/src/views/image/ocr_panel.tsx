import { useState } from 'react';
import type { Lookup } from '../../i18n/translate';
import { copyText } from '../../bridge/copy_text';
import type { Recognition } from './use_text_recognition';

export function OcrPanel({ state, t, onClose }: { state: Recognition; t: Lookup; onClose(): void }) {
  const [copied, setCopied] = useState(false);
  if (state.status === 'idle') return null;
  const rows = state.status === 'done' ? Math.min(14, Math.max(3, state.text.split('\n').length)) : 3;
  return (
    <div className="tiru-ocr-panel" data-picture-controls="" role="region" aria-label={t('imgCopyText')} aria-busy={state.status === 'running'}>
      {state.status === 'running' && <p role="status">{t('imgOcrRunning')}</p>}
      {state.status === 'failed' && <p role="alert">{state.message}</p>}
      {state.status === 'done' && state.text === '' && <p>{t('imgOcrEmpty')}</p>}
      {state.status === 'done' && state.text !== '' && (
        <>
          <textarea readOnly rows={rows} value={state.text} />
          <button
            type="button"
            onClick={() =>
              void copyText(state.text)
                .then(() => setCopied(true))
                .catch(() => setCopied(false))
            }
          >
            {copied ? t('imgOcrCopied') : t('imgOcrCopyAll')}
          </button>
        </>
      )}
      <button type="button" onClick={onClose}>
        {t('imgClose')}
      </button>
    </div>
  );
}

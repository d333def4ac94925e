import { useState } from 'react';
import type { Lookup } from '../../i18n/translate';

export interface PasswordPromptProps {
  t: Lookup;
  wrong: boolean;
  onUnlock(password: string): void;
  onCancel(): void;
}

// The typed password goes to pdf.js only: it is never kept or logged.
export function PasswordPrompt({ t, wrong, onUnlock, onCancel }: PasswordPromptProps) {
  const [password, setPassword] = useState('');
  const unlock = () => {
    if (password === '') return;
    onUnlock(password);
    setPassword('');
  };
  return (
    <div className="pdf-password" role="dialog" aria-label={t('pdfLocked')}>
      <h2>{t('pdfLocked')}</h2>
      <p>{t('pdfLockedHint')}</p>
      <input
        type="password"
        autoFocus
        value={password}
        placeholder={t('pdfPasswordPlaceholder')}
        onChange={(event) => setPassword(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter' && !event.nativeEvent.isComposing) unlock();
          if (event.key === 'Escape') onCancel();
        }}
      />
      {wrong && <p className="pdf-password-wrong">{t('pdfPasswordWrong')}</p>}
      <button type="button" onClick={unlock}>
        {t('unlock')}
      </button>
    </div>
  );
}

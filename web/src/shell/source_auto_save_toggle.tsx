import type { SourceAutoSavePhase } from '../documents/save';
import type { Lookup } from '../i18n/translate';
import './save_road.css';

const PHASE_MARK: Partial<Record<SourceAutoSavePhase, string>> = { saving: '…', saved: ' ✓', warning: ' ⚠', paused: ' !', failed: ' ×' };

export interface SourceAutoSaveToggleProps {
  on: boolean;
  phase: SourceAutoSavePhase;
  // Why the switch cannot be turned on; null when it can.
  disabledReason: string | null;
  t: Lookup;
  toggle(on: boolean): void;
  retry(): void;
}

// The per-file switch of source auto-save and where its last run stands.
export function SourceAutoSaveToggle({ on, phase, disabledReason, t, toggle, retry }: SourceAutoSaveToggleProps) {
  const tip = disabledReason ?? t('autoSaveTip');
  return (
    <span className="tiru-auto-save">
      <button
        type="button"
        role="switch"
        aria-checked={on}
        disabled={disabledReason !== null}
        title={tip}
        data-source-autosave-state={phase}
        style={disabledReason !== null ? { opacity: 0.55 } : undefined}
        onClick={() => toggle(!on)}
      >
        {on ? '●' : '○'}
        {` ${t('autoSave')}`}
        {PHASE_MARK[phase] ?? ''}
      </button>
      {phase === 'warning' && <span>{t('autoSaveDurabilityWarning')}</span>}
      {disabledReason !== null && <span data-source-autosave-disabled-reason="" title={disabledReason}>{disabledReason}</span>}
      {phase === 'failed' && (
        <button type="button" onClick={retry}>
          {t('autoSaveRetry')}
        </button>
      )}
    </span>
  );
}

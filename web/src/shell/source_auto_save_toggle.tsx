import type { SourceAutoSavePhase } from '../documents/save';
import type { UiLanguage } from '../i18n/translate';
import { inLanguage } from './in_language';
import './save_road.css';

const PHASE_MARK: Partial<Record<SourceAutoSavePhase, string>> = { saving: '…', saved: ' ✓', warning: ' ⚠', paused: ' !', failed: ' ×' };

export interface SourceAutoSaveToggleProps {
  on: boolean;
  phase: SourceAutoSavePhase;
  // Why the switch cannot be turned on; null when it can.
  disabledReason: string | null;
  narrow: boolean;
  language: UiLanguage;
  toggle(on: boolean): void;
  retry(): void;
}

// The per-file switch of source auto-save and where its last run stands.
export function SourceAutoSaveToggle({ on, phase, disabledReason, narrow, language, toggle, retry }: SourceAutoSaveToggleProps) {
  const text = (chinese: string, english: string) => inLanguage(language, chinese, english);
  const tip = disabledReason ?? text('先保护本机草稿并创建恢复快照，再自动保存源文件', 'Automatically save the source file after a protected recovery draft and snapshot');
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
        {!narrow && ` ${text('自动保存', 'Auto save')}`}
        {PHASE_MARK[phase] ?? ''}
      </button>
      {phase === 'warning' && <span>{text('已写入并校验；存储耐久性警告，已保留快照', 'Written and verified; durability warning, snapshot retained')}</span>}
      {disabledReason !== null && <span data-source-autosave-disabled-reason="">{disabledReason}</span>}
      {phase === 'failed' && (
        <button type="button" onClick={retry}>
          {text('重试源文件保存', 'Retry source save')}
        </button>
      )}
    </span>
  );
}

import { useEffect, useState } from 'react';
import { fillPlaceholders, type Lookup } from '../../i18n/translate';
import { elapsedText } from './measure_text';
import type { MemoryWarning } from './model_load_plan';

export interface StepProgressState {
  phase: string | null;
  fraction: number | null;
  memory: MemoryWarning | null;
}

// Whole seconds since mount, counted every second.
function useElapsedSeconds(): number {
  const [seconds, setSeconds] = useState(0);
  useEffect(() => {
    const start = performance.now();
    const timer = setInterval(() => setSeconds(Math.floor((performance.now() - start) / 1000)), 1000);
    return () => clearInterval(timer);
  }, []);
  return seconds;
}

function phaseText(t: Lookup, phase: string | null): string {
  if (!phase) return t('stepLoading');
  return (t as (key: string) => string)(`stepPhase_${phase}`);
}

// What a STEP file shows while it is converted: phase, percentage, elapsed time, memory, cancel.
export function StepStatus({ t, progress, onCancel }: { t: Lookup; progress?: StepProgressState; onCancel?(): void }) {
  const seconds = useElapsedSeconds();
  const elapsed = elapsedText(t, seconds);
  const percent = progress?.fraction !== null && progress?.fraction !== undefined ? ` ${Math.round(progress.fraction * 100)}%` : '';
  return (
    <div data-step-progress="">
      <div>
        {phaseText(t, progress?.phase ?? null)}
        {percent}
      </div>
      {elapsed && <div>{elapsed}</div>}
      {progress?.memory && <div>{fillPlaceholders(t('stepMemWarn'), { need: progress.memory.need, have: progress.memory.have })}</div>}
      {onCancel && (
        <button type="button" onClick={onCancel}>
          {t('stepCancel')}
        </button>
      )}
    </div>
  );
}

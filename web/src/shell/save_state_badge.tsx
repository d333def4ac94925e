import { useRef } from 'react';
import { badgeState, type DraftProtectionPhase, type SavePhase } from '../documents/save';
import type { Lookup } from '../i18n/translate';
import './save_road.css';

const DISPLAY = {
  clean: { key: 'saveStateClean', glyph: '○', colour: 'var(--c-mute-42)' },
  modified: { key: 'saveStateModified', glyph: '●', colour: 'var(--c-warn-63)' },
  'draft-protected': { key: 'saveStateDraftProtected', glyph: '◆', colour: 'var(--accent-deep)' },
  saving: { key: 'saveStateSaving', glyph: '↻', colour: 'var(--accent-deep)' },
  saved: { key: 'saveStateSaved', glyph: '✓', colour: 'var(--accent-deep)' },
  failed: { key: 'saveStateFailed', glyph: '!', colour: 'var(--c-warn-6)' },
  'draft-pending': { key: 'saveStateDraftPending', glyph: '↻', colour: 'var(--accent-deep)' },
  'draft-failed': { key: 'saveStateDraftFailed', glyph: '!', colour: 'var(--c-warn-6)' },
} as const;

export interface SaveStateBadgeProps {
  // Absent for kinds whose saving the badge does not follow.
  phase: SavePhase | null;
  protection: DraftProtectionPhase;
  t: Lookup;
  retrySave(): void;
  retryDraft(): void;
}

// Where the latest edits are: only in the editor, in a local draft, being written, written.
export function SaveStateBadge({ phase, protection, t, retrySave, retryDraft }: SaveStateBadgeProps) {
  const badge = useRef<HTMLSpanElement>(null);
  if (phase === null && protection !== 'pending' && protection !== 'failed') return null;
  const state = badgeState(phase ?? 'modified', protection);
  const display = DISPLAY[state];
  const text = t(display.key);
  const retry = state === 'draft-failed' ? { run: retryDraft, label: 'draftRetry', aria: 'draftRetryAria' } as const : state === 'failed' ? { run: retrySave, label: 'saveRetry', aria: 'saveRetryAria' } as const : null;
  const refocus = () => requestAnimationFrame(() => badge.current?.focus({ preventScroll: true }));
  return (
    <span className="tiru-save-state">
      <span ref={badge} className="tiru-save-state-badge" role="status" aria-live="polite" aria-atomic="true" tabIndex={-1} title={text} data-save-state={state} style={{ color: display.colour }}>
        <span style={state === 'clean' ? { opacity: 0.62 } : undefined}>{display.glyph}</span> {text}
      </span>
      {retry && (
        <button
          type="button"
          className="tiru-save-state-retry"
          aria-label={t(retry.aria)}
          onClick={() => {
            retry.run();
            refocus();
          }}
        >
          {t(retry.label)}
        </button>
      )}
    </span>
  );
}

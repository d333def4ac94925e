import { useEffect, useRef } from 'react';
import type { DraftableState } from '../documents/draftable_state';
import type { CloseAction } from '../documents/shell_state';
import type { Lookup } from '../i18n/translate';
import { closeDecisionContent } from './close_decision_content';
import { userOnly } from '../agent/ui_controls';

export interface CloseProtectionActions {
  decisionSave(): void;
  decisionRetry(): void;
  decisionGoOn(): void;
  decisionCancel(): void;
}

export interface CloseProtectionBarProps {
  action: CloseAction;
  draftable: DraftableState | null;
  isProtected: boolean;
  t: Lookup;
  actions: CloseProtectionActions;
}

// Asks what to do with work that is not in the file before it is left.
export function CloseProtectionBar({ action, draftable, isProtected, t, actions }: CloseProtectionBarProps) {
  const content = closeDecisionContent(action, draftable, isProtected, t);
  const bar = useRef<HTMLDivElement>(null);
  useEffect(() => bar.current?.focus(), [action]);
  return (
    <div
      ref={bar}
      className="tiru-close-protection"
      data-tiru-close-protection="decision"
      role="dialog"
      aria-modal="true"
      aria-label={content.label}
      tabIndex={-1}
    >
      <div className="tiru-close-protection-text">
        <strong>{content.label}</strong>
        <span>{content.message}</span>
      </div>
      <div className="tiru-close-protection-buttons">
        <button type="button" onClick={actions.decisionSave}>
          {content.saveLabel}
        </button>
        {content.retryLabel && (
          <button type="button" onClick={actions.decisionRetry}>
            {content.retryLabel}
          </button>
        )}
        <button type="button" {...userOnly} disabled={!content.goOnEnabled} onClick={actions.decisionGoOn}>
          {content.goOnLabel}
        </button>
        <button type="button" onClick={actions.decisionCancel}>
          {content.cancelLabel}
        </button>
      </div>
    </div>
  );
}

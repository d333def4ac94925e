import type { DraftableState } from '../documents/draftable_state';
import type { CloseAction } from '../documents/shell_state';
import type { Lookup } from '../i18n/translate';

export interface CloseDecisionContent {
  label: string;
  message: string;
  saveLabel: string;
  // Retry of the draft protection, offered while it has not succeeded.
  retryLabel: string | null;
  goOnLabel: string;
  goOnEnabled: boolean;
  cancelLabel: string;
}

// What the close-protection decision says: discarding is offered only once the work is
// protected as a draft, or when there is no draft to protect.
export function closeDecisionContent(
  action: CloseAction,
  draftable: DraftableState | null,
  isProtected: boolean,
  t: Lookup,
): CloseDecisionContent {
  const isNew = draftable?.kind === 'new';
  const unprotected = draftable !== null && !isProtected;
  let message: string;
  if (!draftable) message = t('closeDecisionNoDraft');
  else if (unprotected) message = t('closeDecisionDraftFailed');
  else if (isNew) message = t('closeDecisionNewKept');
  else message = t('closeDecisionProtected');
  let goOnLabel: string;
  if (!isNew) goOnLabel = t('closeDecisionDiscard');
  else if (action === 'new') goOnLabel = t('closeDecisionKeepNew');
  else if (action === 'open') goOnLabel = t('closeDecisionKeepOpen');
  else goOnLabel = t('closeDecisionKeepClose');
  return {
    label: isNew ? t('closeDecisionNewLabel') : t('closeDecisionLabel'),
    message,
    saveLabel: isNew ? t('closeDecisionSaveNew') : t('save'),
    retryLabel: unprotected ? t('closeDecisionRetry') : null,
    goOnLabel,
    goOnEnabled: !unprotected,
    cancelLabel: t('cancel'),
  };
}

import type { GroupId } from './default_open_rules';

export const DEFAULT_OPEN_EVENT = 'tiru:default-open';

export interface DefaultOpenRequest {
  reason: 'settings' | 'intro' | 'nudge';
  group?: GroupId;
}

export function openDefaultAppDialog(request: DefaultOpenRequest): void {
  window.dispatchEvent(new CustomEvent(DEFAULT_OPEN_EVENT, { detail: request }));
}

// The request an event carries; a missing or unknown one is the settings menu's.
export function requestOf(event: Event): DefaultOpenRequest {
  const detail = (event as CustomEvent<unknown>).detail as Partial<DefaultOpenRequest> | null | undefined;
  if (detail?.reason === 'intro') return { reason: 'intro' };
  if (detail?.reason === 'nudge' && typeof detail.group === 'string') return { reason: 'nudge', group: detail.group };
  return { reason: 'settings' };
}

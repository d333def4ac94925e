import type { UpdateDownload } from './updater_flow';

export type CheckMessage = 'checking' | 'latest' | 'error';

export interface UpdateCardState {
  shown: UpdateDownload | null;
  installing: boolean;
  installError: string | null;
  message: CheckMessage | null;
  // undefined: no download running; null: running with an unknown size.
  progress: number | null | undefined;
  downloaded: boolean;
}

export type UpdateCardEvent =
  | { type: 'offered'; download: UpdateDownload }
  | { type: 'progressed'; percent: number | null }
  | { type: 'downloaded' }
  | { type: 'downloadFailed' }
  | { type: 'installStarted' }
  | { type: 'installFailed'; classText: string }
  | { type: 'installEnded' }
  | { type: 'cardHidden' }
  | { type: 'checkStarted' }
  | { type: 'checkAnswered'; message: 'latest' | 'error' }
  | { type: 'messageHidden' };

export const initialUpdateCard: UpdateCardState = {
  shown: null,
  installing: false,
  installError: null,
  message: null,
  progress: undefined,
  downloaded: false,
};

export function updateCardReducer(state: UpdateCardState, event: UpdateCardEvent): UpdateCardState {
  switch (event.type) {
    case 'offered':
      // The card already showing this version keeps its install under way.
      if (state.shown === event.download) return { ...state, message: null };
      return { ...initialUpdateCard, shown: event.download, downloaded: event.download.downloaded };
    case 'progressed':
      return { ...state, progress: event.percent };
    case 'downloaded':
      return { ...state, progress: undefined, downloaded: true };
    case 'downloadFailed':
      return { ...state, progress: undefined };
    case 'installStarted':
      return { ...state, installing: true, installError: null };
    case 'installFailed':
      return { ...state, installing: false, installError: event.classText };
    case 'installEnded':
      return { ...state, installing: false };
    case 'cardHidden':
      return { ...state, shown: null, installing: false, installError: null, progress: undefined };
    case 'checkStarted':
      return { ...state, message: 'checking' };
    case 'checkAnswered':
      return { ...state, message: event.message };
    case 'messageHidden':
      return { ...state, message: null };
  }
}

// The text after the offered version: ready, or downloading with its percentage.
export function readySuffix(state: UpdateCardState, texts: { ready: string; downloading: string }): string {
  if (state.downloaded) return texts.ready;
  if (state.progress === undefined || state.installing) return '';
  return `${texts.downloading} ${state.progress === null ? '…' : `${state.progress}%`}`;
}

// The main button's text: "Restart to update", or "Updating…" with the percentage while a download still runs.
export function mainButtonText(state: UpdateCardState, texts: { restart: string; installing: string }): string {
  if (!state.installing) return texts.restart;
  return typeof state.progress === 'number' && !state.downloaded ? `${texts.installing} ${state.progress}%` : texts.installing;
}

import type { ShellState } from './shell_state';

// The file the document area is about: a failed or slow open names its own file, not the
// document that was open before; null for a new document.
export function shownFilePath(state: ShellState): string | null {
  if (state.message !== null && state.messagePath !== null) return state.messagePath;
  return state.opening ?? state.document?.path ?? null;
}

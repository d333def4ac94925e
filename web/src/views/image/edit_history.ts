// The pictures of an editing session, oldest first, and which one the file holds.

export const HISTORY_LIMIT = 9;

export interface EditHistory<T> {
  entries: readonly T[];
  // The entry last saved (at first the original); it may have been dropped from the list.
  saved: T;
}

export const startHistory = <T>(original: T): EditHistory<T> => ({ entries: [original], saved: original });

export const newest = <T>(history: EditHistory<T>): T => history.entries[history.entries.length - 1]!;

// A new edit; a tenth entry pushes out the oldest.
export function pushEdit<T>(history: EditHistory<T>, entry: T): EditHistory<T> {
  const entries = [...history.entries, entry];
  return { ...history, entries: entries.length > HISTORY_LIMIT ? entries.slice(entries.length - HISTORY_LIMIT) : entries };
}

export const canUndo = <T>(history: EditHistory<T>): boolean => history.entries.length >= 2;

export function undoEdit<T>(history: EditHistory<T>): EditHistory<T> {
  return canUndo(history) ? { ...history, entries: history.entries.slice(0, -1) } : history;
}

export const isUnsaved = <T>(history: EditHistory<T>): boolean => newest(history) !== history.saved;

// The newest entry is now in the file: it becomes the only one.
export function markSaved<T>(history: EditHistory<T>): EditHistory<T> {
  const entry = newest(history);
  return { entries: [entry], saved: entry };
}

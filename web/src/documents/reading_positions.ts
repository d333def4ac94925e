// How far the user read in long documents, kept across runs, and when to offer going back there.
import { readJson, writeJson, type KeyValueStorage, pageStorage } from '../storage/local_store';
import { StorageKeys } from '../storage/storage_keys';

export interface ReadingPosition {
  ratio: number;
  page: number | null;
  at: string;
}

export type ReadingPositions = Record<string, ReadingPosition>;

export const MAX_READING_POSITIONS = 200;
export const RESUME_MIN_RATIO = 0.03;
export const RESUME_SHOW_AFTER_MS = 700;
export const RESUME_HIDE_AFTER_MS = 20_000;

const REMEMBERED = /\.(pdf|doc|docx|md|markdown|epub)$/i;

export const remembersPosition = (path: string) => REMEMBERED.test(path);

const isObject = (value: unknown): value is ReadingPositions =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

export function readPositions(storage: KeyValueStorage | null = pageStorage()): ReadingPositions {
  return readJson(StorageKeys.readingPositions, {}, isObject, storage);
}

// The saved path moves to the end; the oldest beyond the limit are dropped.
export function withPosition(positions: ReadingPositions, path: string, entry: ReadingPosition): ReadingPositions {
  const next: ReadingPositions = {};
  const kept = Object.keys(positions).filter((key) => key !== path);
  for (const key of kept.slice(Math.max(0, kept.length - (MAX_READING_POSITIONS - 1)))) next[key] = positions[key]!;
  next[path] = entry;
  return next;
}

export function savePosition(
  path: string,
  ratio: number,
  page: number | null,
  now: Date = new Date(),
  storage: KeyValueStorage | null = pageStorage(),
): boolean {
  if (!remembersPosition(path) || !Number.isFinite(ratio)) return false;
  const entry = { ratio: Math.min(1, Math.max(0, ratio)), page, at: now.toISOString() };
  return writeJson(StorageKeys.readingPositions, withPosition(readPositions(storage), path, entry), storage);
}

export function resumeCandidate(path: string, storage: KeyValueStorage | null = pageStorage()): ReadingPosition | null {
  if (!remembersPosition(path)) return null;
  const entry: unknown = readPositions(storage)[path];
  if (!isObject(entry) || typeof entry.ratio !== 'number' || !Number.isFinite(entry.ratio)) return null;
  if (entry.ratio < RESUME_MIN_RATIO) return null;
  const page = typeof entry.page === 'number' && Number.isFinite(entry.page) ? entry.page : null;
  return { ratio: entry.ratio, page, at: typeof entry.at === 'string' ? entry.at : '' };
}

// The prompt's wording: the page when it is past the first, else the rounded percentage.
export function resumeLabel(position: ReadingPosition): { key: 'resumePage' | 'resumePct'; n: number } {
  if (position.page !== null && position.page > 1) return { key: 'resumePage', n: position.page };
  return { key: 'resumePct', n: Math.round(position.ratio * 100) };
}

// Scroll ratio of a container: 0 at the top, 1 at the bottom, 0 when nothing scrolls.
export function scrollRatio(scrollTop: number, scrollHeight: number, clientHeight: number): number {
  const room = scrollHeight - clientHeight;
  if (room <= 0) return 0;
  return Math.min(1, Math.max(0, scrollTop / room));
}

export function scrollTopFor(ratio: number, scrollHeight: number, clientHeight: number): number {
  const room = scrollHeight - clientHeight;
  return room <= 0 ? 0 : Math.round(room * ratio);
}

export const RESUME_EVENT = 'tiru:resume-reading';

export interface ResumePromptTimers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

// The prompt for a newly shown path: nothing when the view restores a position of this run itself; else, for
// a candidate, shown after 700 ms and hidden again 20 s later. Answers the cancel function.
export function scheduleResumePrompt(
  candidate: ReadingPosition | null,
  restoredThisRun: boolean,
  show: (position: ReadingPosition) => void,
  hide: () => void,
  timers: ResumePromptTimers = globalThis,
): () => void {
  hide();
  if (restoredThisRun || !candidate) return () => undefined;
  let hideHandle: unknown = null;
  const showHandle = timers.setTimeout(() => {
    show(candidate);
    hideHandle = timers.setTimeout(hide, RESUME_HIDE_AFTER_MS);
  }, RESUME_SHOW_AFTER_MS);
  return () => {
    timers.clearTimeout(showHandle);
    if (hideHandle !== null) timers.clearTimeout(hideHandle);
  };
}

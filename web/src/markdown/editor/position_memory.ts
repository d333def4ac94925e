// The caret and scroll position of the last 200 documents edited, kept between openings.
import { readJson, writeJson, type KeyValueStorage, pageStorage } from '../../storage/local_store.ts';
import { StorageKeys } from '../../storage/storage_keys.ts';

export interface EditorPosition {
  anchor: number;
  head: number;
  scrollTop: number;
  // The user had focused the editor.
  writing: boolean;
}

const STORAGE_KEY = StorageKeys.editorPositions;
export const REMEMBERED_POSITIONS = 200;

type Entries = [string, EditorPosition][];

const isEntries = (value: unknown): value is Entries =>
  Array.isArray(value) && value.every((entry) => Array.isArray(entry) && typeof entry[0] === 'string' && typeof entry[1] === 'object' && entry[1] !== null);

const finiteOrZero = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);
const clamp = (value: unknown, size: number) => Math.min(Math.max(Math.round(finiteOrZero(value)), 0), size);

// Newest last; writing a key moves it to the end and drops the oldest beyond the limit.
export function rememberPosition(key: string, position: EditorPosition, storage: KeyValueStorage | null = pageStorage()): boolean {
  const entries = readJson<Entries>(STORAGE_KEY, [], isEntries, storage).filter(([known]) => known !== key);
  entries.push([key, position]);
  return writeJson(STORAGE_KEY, entries.slice(-REMEMBERED_POSITIONS), storage);
}

// The remembered position clamped into a document of `size` positions.
export function recallPosition(key: string, size: number, storage: KeyValueStorage | null = pageStorage()): EditorPosition | null {
  const found = readJson<Entries>(STORAGE_KEY, [], isEntries, storage).find(([known]) => known === key);
  if (!found) return null;
  const { anchor, head, scrollTop, writing } = found[1];
  return { anchor: clamp(anchor, size), head: clamp(head, size), scrollTop: Math.max(finiteOrZero(scrollTop), 0), writing: writing === true };
}

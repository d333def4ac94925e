import { openKeyValueDatabase, type KeyValueDatabase } from '../../storage/key_value_database';
import { pageStorage, readText, removeKey, writeJson, type KeyValueStorage } from '../../storage/local_store';
import { DraftDatabase, DraftDatabaseKeys, fileDocumentDraftKey, protectedTextDraftKey } from '../../storage/storage_keys';

// Recovery drafts of files, kept in the web view's local storage and in the drafts database.
// No operation throws: a failure answers "not done".

export type TextDraftKind = 'markdown' | 'text' | 'react' | 'html-source';

export interface ProtectedTextDraft {
  version: 2;
  identity: string;
  path: string;
  kind: TextDraftKind;
  baseContent: string;
  content: string;
  updatedAt: number;
  revision: number;
}

// The storage a draft store works with; both may be missing.
export interface DraftStorage {
  local: KeyValueStorage | null;
  openDb(): Promise<KeyValueDatabase | null>;
}

export function pageDraftStorage(): DraftStorage {
  return { local: pageStorage(), openDb: () => openKeyValueDatabase(DraftDatabase) };
}

// Text drafts larger than this (base and content together) stay out of local storage.
export const LOCAL_DRAFT_LIMIT = 5_000_000;

const TEXT_KINDS: ReadonlySet<string> = new Set(['markdown', 'text', 'react', 'html-source']);
const V2_KEYS = ['baseContent', 'content', 'identity', 'kind', 'path', 'revision', 'updatedAt', 'version'];
const V1_KEYS = ['baseContent', 'content', 'path', 'updatedAt', 'version'];

export const isCount = (value: unknown): value is number => typeof value === 'number' && Number.isInteger(value) && value >= 0;
export const nfc = (path: string) => path.normalize('NFC');

export function hasExactKeys(value: unknown, keys: string[]): value is Record<string, unknown> {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
  const own = Object.keys(value).sort();
  return own.length === keys.length && own.every((key, i) => key === keys[i]);
}

// Splits a draft identity into its kind and path; null for anything else.
export function parseDraftIdentity(identity: string): { kind: TextDraftKind; path: string } | null {
  const colon = identity.indexOf(':');
  const kind = identity.slice(0, colon);
  return colon > 0 && TEXT_KINDS.has(kind) ? { kind: kind as TextDraftKind, path: identity.slice(colon + 1) } : null;
}

function pathMatches(value: unknown, path: string): value is string {
  return typeof value === 'string' && value === nfc(value) && value === nfc(path);
}

export function validTextDraft(value: unknown, path: string, kind: TextDraftKind): ProtectedTextDraft | null {
  if (!hasExactKeys(value, V2_KEYS)) return null;
  const ok =
    value.version === 2 &&
    pathMatches(value.path, path) &&
    value.kind === kind &&
    value.identity === `${kind}:${value.path}` &&
    typeof value.baseContent === 'string' &&
    typeof value.content === 'string' &&
    isCount(value.updatedAt) &&
    isCount(value.revision);
  return ok ? (value as unknown as ProtectedTextDraft) : null;
}

// The older Markdown form, read as a draft at revision 0.
function validFileDocumentDraft(value: unknown, path: string): ProtectedTextDraft | null {
  if (!hasExactKeys(value, V1_KEYS)) return null;
  if (value.version !== 1 || !pathMatches(value.path, path) || !isCount(value.updatedAt)) return null;
  if (typeof value.baseContent !== 'string' || typeof value.content !== 'string') return null;
  return draftRecord('markdown', value.path, value.baseContent, value.content, value.updatedAt, 0);
}

export function draftRecord(
  kind: TextDraftKind,
  path: string,
  baseContent: string,
  content: string,
  updatedAt: number,
  revision: number,
): ProtectedTextDraft {
  const nfcPath = nfc(path);
  return { version: 2, identity: `${kind}:${nfcPath}`, path: nfcPath, kind, baseContent, content, updatedAt, revision };
}

function fileDocumentForm(draft: ProtectedTextDraft) {
  const { path, baseContent, content, updatedAt } = draft;
  return { version: 1, path, baseContent, content, updatedAt };
}

function parseLocal(key: string, storage: KeyValueStorage | null): unknown {
  const text = readText(key, storage);
  if (text === null) return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

// Counts only when the current form was written: the older form alone would not be read
// while an older current record exists, so it protects nothing by itself.
export function storeDraftLocal(draft: ProtectedTextDraft, storage: KeyValueStorage | null): boolean {
  if (!validTextDraft(draft, draft.path, draft.kind)) return false;
  if (draft.baseContent.length + draft.content.length > LOCAL_DRAFT_LIMIT) return false;
  if (draft.kind === 'markdown') writeJson(fileDocumentDraftKey(draft.path), fileDocumentForm(draft), storage);
  return writeJson(protectedTextDraftKey(draft.identity), draft, storage);
}

export async function withDb<T>(storage: DraftStorage, fallback: T, run: (db: KeyValueDatabase) => Promise<T>): Promise<T> {
  const db = await storage.openDb();
  if (!db) return fallback;
  try {
    return await run(db);
  } catch {
    return fallback;
  } finally {
    db.close();
  }
}

export function storeDraftDb(draft: ProtectedTextDraft, storage: DraftStorage): Promise<boolean> {
  if (!validTextDraft(draft, draft.path, draft.kind)) return Promise.resolve(false);
  return withDb(storage, false, async (db) => {
    const stored = await db.put(DraftDatabaseKeys.protectedText(draft.identity), draft);
    if (draft.kind === 'markdown') await db.put(DraftDatabaseKeys.fileDocument(draft.path), fileDocumentForm(draft));
    return stored;
  });
}

// The later draft wins; a page reload starts revisions afresh, so they decide only between
// drafts written in the same millisecond; at a full tie the local one.
export function rankDrafts(local: ProtectedTextDraft | null, db: ProtectedTextDraft | null): ProtectedTextDraft | null {
  if (!local || !db) return local ?? db;
  if (db.updatedAt !== local.updatedAt) return db.updatedAt > local.updatedAt ? db : local;
  return db.revision > local.revision ? db : local;
}

export async function loadDraft(path: string, kind: TextDraftKind, storage: DraftStorage): Promise<ProtectedTextDraft | null> {
  const nfcPath = nfc(path);
  const identity = `${kind}:${nfcPath}`;
  let local = validTextDraft(parseLocal(protectedTextDraftKey(identity), storage.local), path, kind);
  if (!local && kind === 'markdown') local = validFileDocumentDraft(parseLocal(fileDocumentDraftKey(nfcPath), storage.local), path);
  const db = await storage.openDb();
  if (!db) return local;
  try {
    let stored = validTextDraft(await db.get(DraftDatabaseKeys.protectedText(identity)), path, kind);
    if (!stored && !local && kind === 'markdown') stored = validFileDocumentDraft(await db.get(DraftDatabaseKeys.fileDocument(nfcPath)), path);
    return rankDrafts(local, stored);
  } catch {
    return local;
  } finally {
    db.close();
  }
}

export function deleteDraftLocal(path: string, kind: TextDraftKind, storage: KeyValueStorage | null): void {
  const nfcPath = nfc(path);
  removeKey(protectedTextDraftKey(`${kind}:${nfcPath}`), storage);
  if (kind === 'markdown') removeKey(fileDocumentDraftKey(nfcPath), storage);
}

export function deleteDraftDb(path: string, kind: TextDraftKind, storage: DraftStorage): Promise<void> {
  const nfcPath = nfc(path);
  return withDb(storage, undefined, async (db) => {
    await db.delete(DraftDatabaseKeys.protectedText(`${kind}:${nfcPath}`));
    if (kind === 'markdown') await db.delete(DraftDatabaseKeys.fileDocument(nfcPath));
  });
}

export async function deleteDraft(path: string, kind: TextDraftKind, storage: DraftStorage): Promise<void> {
  deleteDraftLocal(path, kind, storage.local);
  await deleteDraftDb(path, kind, storage);
}

const DRAFT_KINDS: readonly TextDraftKind[] = ['markdown', 'text', 'react', 'html-source'];

// A file renamed or moved in the program: its drafts go to the new path. A draft already
// kept there (written since the move) is newer and stays.
export async function moveDrafts(from: string, to: string, storage: DraftStorage, now: number): Promise<void> {
  for (const kind of DRAFT_KINDS) {
    const draft = await loadDraft(from, kind, storage);
    if (!draft) continue;
    if (!(await loadDraft(to, kind, storage))) {
      const moved = draftRecord(kind, to, draft.baseContent, draft.content, now, draft.revision);
      const local = storeDraftLocal(moved, storage.local);
      if (!(await storeDraftDb(moved, storage)) && !local) continue;
    }
    await deleteDraft(from, kind, storage);
  }
}

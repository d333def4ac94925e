import { DraftDatabaseKeys } from '../../storage/storage_keys';
import { hasExactKeys, isCount, nfc, withDb, type DraftStorage } from './drafts';

// The package an Office document shows when it was restored from its version history before
// being saved: kept in the drafts database only (byte arrays do not belong in local storage).

export type OfficeDraftKind = 'docx' | 'pptx' | 'sheet';

export interface ProtectedBinaryDraft {
  version: 1;
  identity: string;
  path: string;
  kind: OfficeDraftKind;
  // The file's bytes when the draft was made, and the document to show.
  baseBytes: Uint8Array;
  contentBytes: Uint8Array;
  updatedAt: number;
  revision: number;
}

const KEYS = ['baseBytes', 'contentBytes', 'identity', 'kind', 'path', 'revision', 'updatedAt', 'version'];
const OFFICE_KINDS: ReadonlySet<string> = new Set(['docx', 'pptx', 'sheet']);

export const isOfficeDraftKind = (kind: string): kind is OfficeDraftKind => OFFICE_KINDS.has(kind);

const nonEmptyBytes = (value: unknown): value is Uint8Array => value instanceof Uint8Array && value.length > 0;

// Copies the byte arrays, so that later changes to the caller's buffers never reach the draft.
export function binaryDraftRecord(
  kind: OfficeDraftKind,
  path: string,
  baseBytes: Uint8Array,
  contentBytes: Uint8Array,
  updatedAt: number,
  revision: number,
): ProtectedBinaryDraft {
  const nfcPath = nfc(path);
  return { version: 1, identity: `${kind}:${nfcPath}`, path: nfcPath, kind, baseBytes: baseBytes.slice(), contentBytes: contentBytes.slice(), updatedAt, revision };
}

export function validBinaryDraft(value: unknown, path: string, kind: OfficeDraftKind): ProtectedBinaryDraft | null {
  if (!hasExactKeys(value, KEYS)) return null;
  const ok =
    value.version === 1 &&
    typeof value.path === 'string' &&
    value.path === nfc(value.path) &&
    value.path === nfc(path) &&
    value.kind === kind &&
    value.identity === `${kind}:${value.path}` &&
    nonEmptyBytes(value.baseBytes) &&
    nonEmptyBytes(value.contentBytes) &&
    isCount(value.updatedAt) &&
    isCount(value.revision);
  return ok ? (value as unknown as ProtectedBinaryDraft) : null;
}

const keyOf = (path: string, kind: OfficeDraftKind) => DraftDatabaseKeys.protectedBinary(kind, nfc(path));

export function storeBinaryDraft(draft: ProtectedBinaryDraft, storage: DraftStorage): Promise<boolean> {
  if (!isOfficeDraftKind(draft.kind) || !validBinaryDraft(draft, draft.path, draft.kind)) return Promise.resolve(false);
  const { path, kind } = draft;
  const record = binaryDraftRecord(kind, path, draft.baseBytes, draft.contentBytes, draft.updatedAt, draft.revision);
  return withDb(storage, false, (db) => db.put(keyOf(path, kind), record));
}

// A broken or foreign record answers null: the file opens as it is on disk.
export function loadBinaryDraft(path: string, kind: OfficeDraftKind, storage: DraftStorage): Promise<ProtectedBinaryDraft | null> {
  return withDb(storage, null, async (db) => validBinaryDraft(await db.get(keyOf(path, kind)), path, kind));
}

export function deleteBinaryDraft(path: string, kind: OfficeDraftKind, storage: DraftStorage): Promise<void> {
  return withDb(storage, undefined, async (db) => {
    await db.delete(keyOf(path, kind));
  });
}

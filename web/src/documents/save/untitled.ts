import type { KeyValueStorage } from '../../storage/local_store';
import { readJson, removeKey, writeJson } from '../../storage/local_store';
import { DraftDatabaseKeys, StorageKeys, untitledDraftKey } from '../../storage/storage_keys';
import type { DraftStorage } from './drafts';

// New documents that exist only in the page until they are saved as files.

export interface UntitledDraft {
  version: 3;
  id: string;
  content: string;
  createdAt: number;
  updatedAt: number;
}

interface UntitledDraftIndex {
  version: 3;
  drafts: Record<string, { createdAt: number; updatedAt: number }>;
  deleted: Record<string, number>;
  legacyMigratedAt?: number;
}

// Larger drafts keep only their index entry and their database copy.
export const LOCAL_UNTITLED_LIMIT = 5_000_000;

const anyValue = (_value: unknown): _value is unknown => true;
const isCount = (value: unknown): value is number => typeof value === 'number' && Number.isInteger(value) && value >= 0;

// The creation time in base 36, "-" and 8 hexadecimal digits of secure randomness.
export function newUntitledId(now = Date.now()): string {
  const bytes = new Uint8Array(4);
  try {
    crypto.getRandomValues(bytes);
  } catch {
    for (let i = 0; i < bytes.length; i += 1) bytes[i] = Math.floor(Math.random() * 256);
  }
  return `${now.toString(36)}-${Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('')}`;
}

export const untitledDocumentId = (id: string) => `new:${id}`;

const FORBIDDEN_IN_NAME = /[\\/:*?"<>|]/g;

// The save dialog's default name: the first line's level-one heading, else `fallback`.
export function defaultDocumentName(text: string, fallback: string): string {
  const firstLine = text.split(/\r?\n/, 1)[0] ?? '';
  const heading = /^# +(.+)$/.exec(firstLine);
  if (!heading) return fallback;
  const title = heading[1]!
    .replace(FORBIDDEN_IN_NAME, ' ')
    .replace(/\s+/g, ' ')
    .trim()
    .replace(/[. ]+$/, '');
  const cut = Array.from(title).slice(0, 80).join('');
  return cut ? `${cut}.md` : fallback;
}

export function validUntitledDraft(value: unknown, id: string): UntitledDraft | null {
  if (typeof value !== 'object' || value === null) return null;
  const record = value as Record<string, unknown>;
  const ok =
    record.version === 3 &&
    record.id === id &&
    id !== '' &&
    typeof record.content === 'string' &&
    isCount(record.createdAt) &&
    isCount(record.updatedAt);
  return ok ? (record as unknown as UntitledDraft) : null;
}

function readIndex(storage: KeyValueStorage | null): UntitledDraftIndex {
  const empty: UntitledDraftIndex = { version: 3, drafts: {}, deleted: {} };
  const value = readJson<unknown>(StorageKeys.untitledDraftIndex, null, anyValue, storage);
  if (typeof value !== 'object' || value === null) return empty;
  const index = value as Partial<UntitledDraftIndex>;
  if (index.version !== 3 || typeof index.drafts !== 'object' || index.drafts === null) return empty;
  const drafts: UntitledDraftIndex['drafts'] = {};
  for (const [id, entry] of Object.entries(index.drafts)) {
    if (isCount(entry?.createdAt) && isCount(entry?.updatedAt)) drafts[id] = { createdAt: entry.createdAt, updatedAt: entry.updatedAt };
  }
  const deleted: UntitledDraftIndex['deleted'] = {};
  for (const [id, at] of Object.entries(index.deleted ?? {})) if (isCount(at)) deleted[id] = at;
  return { version: 3, drafts, deleted, ...(isCount(index.legacyMigratedAt) ? { legacyMigratedAt: index.legacyMigratedAt } : {}) };
}

// Later `updatedAt` first, then later `createdAt`, then the id.
export function compareUntitledDrafts(a: UntitledDraft, b: UntitledDraft): number {
  return b.updatedAt - a.updatedAt || b.createdAt - a.createdAt || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0);
}

const blank = (text: string) => !/\S/.test(text);

export class UntitledDraftStore {
  constructor(private readonly storage: DraftStorage) {}

  // Answers true only when the index and the record were both written.
  storeLocal(id: string, content: string, time: number): boolean {
    const local = this.storage.local;
    if (blank(content) || !local) return false;
    const index = readIndex(local);
    index.drafts[id] = { createdAt: index.drafts[id]?.createdAt ?? time, updatedAt: time };
    delete index.deleted[id];
    if (!writeJson(StorageKeys.untitledDraftIndex, index, local)) return false;
    if (content.length > LOCAL_UNTITLED_LIMIT) return false;
    const record: UntitledDraft = { version: 3, id, content, createdAt: index.drafts[id].createdAt, updatedAt: time };
    return writeJson(untitledDraftKey(id), record, local);
  }

  async storeDb(record: UntitledDraft): Promise<boolean> {
    if (blank(record.content)) return false;
    const db = await this.storage.openDb();
    if (!db) return false;
    try {
      return await db.put(DraftDatabaseKeys.untitled(record.id), record);
    } finally {
      db.close();
    }
  }

  createdAt(id: string): number | null {
    return readIndex(this.storage.local).drafts[id]?.createdAt ?? null;
  }

  listLocal(): UntitledDraft[] {
    const index = readIndex(this.storage.local);
    const drafts: UntitledDraft[] = [];
    for (const id of Object.keys(index.drafts)) {
      const record = validUntitledDraft(readJson<unknown>(untitledDraftKey(id), null, anyValue, this.storage.local), id);
      if (record && !blank(record.content)) drafts.push(record);
    }
    return drafts.sort(compareUntitledDrafts);
  }

  // The local list merged with the database: a newer database copy wins, one older than
  // its deletion mark is removed, and the index learns every draft it was missing.
  async listAll(): Promise<UntitledDraft[]> {
    const byId = new Map(this.listLocal().map((draft) => [draft.id, draft]));
    const db = await this.storage.openDb();
    if (!db) return [...byId.values()];
    try {
      const index = readIndex(this.storage.local);
      const stale: string[] = [];
      for (const key of (await db.keys()) ?? []) {
        if (!key.startsWith('untitled:')) continue;
        const id = key.slice('untitled:'.length);
        const draft = validUntitledDraft(await db.get(key), id);
        if (!draft) continue;
        const deletedAt = index.deleted[id];
        if (deletedAt !== undefined && draft.updatedAt <= deletedAt) {
          stale.push(key);
          continue;
        }
        if (blank(draft.content)) continue;
        const local = byId.get(id);
        if (!local || local.updatedAt < draft.updatedAt) byId.set(id, draft);
      }
      let repaired = false;
      for (const draft of byId.values()) {
        const entry = index.drafts[draft.id];
        if (entry && entry.updatedAt >= draft.updatedAt) continue;
        index.drafts[draft.id] = { createdAt: entry?.createdAt ?? draft.createdAt, updatedAt: draft.updatedAt };
        repaired = true;
      }
      if (repaired) writeJson(StorageKeys.untitledDraftIndex, index, this.storage.local);
      for (const key of stale) await db.delete(key);
    } finally {
      db.close();
    }
    return [...byId.values()].sort(compareUntitledDrafts);
  }

  async delete(id: string, now = Date.now()): Promise<void> {
    const local = this.storage.local;
    const index = readIndex(local);
    delete index.drafts[id];
    index.deleted[id] = now;
    writeJson(StorageKeys.untitledDraftIndex, index, local);
    removeKey(untitledDraftKey(id), local);
    const db = await this.storage.openDb();
    if (!db) return;
    try {
      await db.delete(DraftDatabaseKeys.untitled(id));
    } finally {
      db.close();
    }
  }
}

import { describe, expect, test } from 'vitest';
import type { DraftStorage } from '../../src/documents/save/drafts';
import {
  binaryDraftRecord,
  deleteBinaryDraft,
  loadBinaryDraft,
  storeBinaryDraft,
  validBinaryDraft,
} from '../../src/documents/save/office_drafts';
import { openKeyValueDatabase } from '../../src/storage/key_value_database';
import { fakeIndexedDb } from './fake_indexed_db';
import { memoryStorage } from './storage_doubles';

const spec = { name: 'tiru-drafts', version: 1, store: 'drafts' };

function storage(faults: Parameters<typeof fakeIndexedDb>[0] = {}) {
  const factory = fakeIndexedDb(faults);
  const openDb = () => openKeyValueDatabase(spec, factory);
  const local = memoryStorage();
  return { local, openDb, db: openDb } satisfies DraftStorage & { db: unknown };
}

const bytes = (...values: number[]) => new Uint8Array(values);
const record = () => binaryDraftRecord('docx', '/docs/report.docx', bytes(1, 2), bytes(3, 4), 10, 2);

describe('Office draft records', () => {
  test.each<[string, (draft: Record<string, unknown>) => unknown]>([
    ['an extra key', (draft) => ({ ...draft, extra: true })],
    ['a missing key', ({ revision: _revision, ...rest }) => rest],
    ['empty base bytes', (draft) => ({ ...draft, baseBytes: new Uint8Array(0) })],
    ['empty content bytes', (draft) => ({ ...draft, contentBytes: new Uint8Array(0) })],
    ['bytes as a plain array', (draft) => ({ ...draft, contentBytes: [3, 4] })],
    ['a wrong kind', (draft) => ({ ...draft, kind: 'pptx', identity: 'pptx:/docs/report.docx' })],
    ['an identity of another path', (draft) => ({ ...draft, identity: 'docx:/docs/other.docx' })],
    ['another version', (draft) => ({ ...draft, version: 2 })],
    ['a negative revision', (draft) => ({ ...draft, revision: -1 })],
    ['a decomposed path', (draft) => ({ ...draft, path: '/docs/re\u0301port.docx', identity: 'docx:/docs/re\u0301port.docx' })],
  ])('%s is refused', (_name, spoil) => {
    expect(validBinaryDraft(spoil(record() as unknown as Record<string, unknown>), '/docs/report.docx', 'docx')).toBeNull();
  });

  test('the record copies its byte arrays and keys the path in NFC', () => {
    const content = bytes(7, 8);
    const draft = binaryDraftRecord('sheet', '/x/cafe\u0301.xlsx', bytes(1), content, 0, 0);
    content[0] = 0;
    expect(draft.contentBytes).toEqual(bytes(7, 8));
    expect(draft.identity).toBe('sheet:/x/caf\u00e9.xlsx');
  });
});

describe('Office drafts in the drafts database', () => {
  test('stored under protected-binary:{kind}:{NFC path}, loaded, deleted', async () => {
    const place = storage();
    await expect(storeBinaryDraft(binaryDraftRecord('docx', '/d/cafe\u0301.docx', bytes(1), bytes(2), 5, 1), place)).resolves.toBe(true);
    const db = (await place.db())!;
    expect(await db.keys()).toEqual(['protected-binary:docx:/d/caf\u00e9.docx']);
    db.close();
    await expect(loadBinaryDraft('/d/café.docx', 'docx', place)).resolves.toMatchObject({ contentBytes: bytes(2), baseBytes: bytes(1) });
    await expect(loadBinaryDraft('/d/café.docx', 'pptx', place)).resolves.toBeNull();
    await deleteBinaryDraft('/d/café.docx', 'docx', place);
    await expect(loadBinaryDraft('/d/café.docx', 'docx', place)).resolves.toBeNull();
  });

  test('nothing goes to local storage', async () => {
    const place = storage();
    await storeBinaryDraft(record(), place);
    expect(place.local.values.size).toBe(0);
  });

  test('a broken stored record is ignored; an unopenable database stores and loads nothing', async () => {
    const place = storage();
    const db = (await place.db())!;
    await db.put('protected-binary:docx:/docs/report.docx', { ...record(), contentBytes: 'garbage' });
    db.close();
    await expect(loadBinaryDraft('/docs/report.docx', 'docx', place)).resolves.toBeNull();
    const broken = storage({ openFails: true });
    await expect(storeBinaryDraft(record(), broken)).resolves.toBe(false);
    await expect(loadBinaryDraft('/docs/report.docx', 'docx', broken)).resolves.toBeNull();
  });
});

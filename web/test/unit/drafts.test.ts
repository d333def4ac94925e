import { describe, expect, test } from 'vitest';
import { draftRecord, loadDraft, rankDrafts, storeDraftDb, storeDraftLocal, type DraftStorage } from '../../src/documents/save/drafts';
import { openKeyValueDatabase } from '../../src/storage/key_value_database';
import type { KeyValueStorage } from '../../src/storage/local_store';
import { fileDocumentDraftKey, protectedTextDraftKey } from '../../src/storage/storage_keys';
import { fakeIndexedDb } from './fake_indexed_db';
import { memoryStorage } from './storage_doubles';

const spec = { name: 'tiru-drafts', version: 1, store: 'drafts' };

function storage(local: KeyValueStorage | null = memoryStorage(), faults: Parameters<typeof fakeIndexedDb>[0] = {}): DraftStorage {
  const factory = fakeIndexedDb(faults);
  return { local, openDb: () => openKeyValueDatabase(spec, factory) };
}

const draft = (content: string, updatedAt: number, revision: number) => draftRecord('markdown', '/docs/a.md', 'base', content, updatedAt, revision);

describe('draft ranking', () => {
  test.each([
    ['a later draft wins over an older one at a higher revision (written before a reload)', draft('old', 100, 9), draft('new', 200, 2), 'new'],
    ['the later local draft wins', draft('local', 300, 1), draft('db', 200, 5), 'local'],
    ['same time: the higher revision', draft('local', 100, 3), draft('db', 100, 5), 'db'],
    ['full tie: the local one', draft('local', 100, 3), draft('db', 100, 3), 'local'],
  ])('%s', (_name, local, db, winner) => {
    expect(rankDrafts(local, db)?.content).toBe(winner);
  });
});

describe('draft loading', () => {
  test('a version-1 record in local storage alone restores at revision 0', async () => {
    const local = memoryStorage({
      [fileDocumentDraftKey('/docs/a.md')]: JSON.stringify({ version: 1, path: '/docs/a.md', baseContent: 'b', content: 'c', updatedAt: 5 }),
    });
    await expect(loadDraft('/docs/a.md', 'markdown', storage(local))).resolves.toMatchObject({ content: 'c', revision: 0, kind: 'markdown' });
  });

  test('stored values with an extra key or a decomposed path are ignored', async () => {
    const decomposed = 'cafe\u0301.md';
    const local = memoryStorage({
      [protectedTextDraftKey('text:/x.txt')]: JSON.stringify({ ...draftRecord('text', '/x.txt', '', 'c', 1, 1), extra: 1 }),
      [protectedTextDraftKey(`text:${decomposed}`)]: JSON.stringify({ ...draftRecord('text', 'x', '', 'c', 1, 1), path: decomposed, identity: `text:${decomposed}` }),
    });
    await expect(loadDraft('/x.txt', 'text', storage(local))).resolves.toBeNull();
    await expect(loadDraft(decomposed, 'text', storage(local))).resolves.toBeNull();
  });

  test('both stores: the draft written after a reload wins; the database alone still restores', async () => {
    const both = storage();
    expect(storeDraftLocal(draft('before reload', 100, 7), both.local)).toBe(true);
    await expect(storeDraftDb(draft('after reload', 200, 1), both)).resolves.toBe(true);
    await expect(loadDraft('/docs/a.md', 'markdown', both)).resolves.toMatchObject({ content: 'after reload' });

    const dbOnly = storage(null);
    await expect(storeDraftDb(draft('only here', 1, 1), dbOnly)).resolves.toBe(true);
    await expect(loadDraft('/docs/a.md', 'markdown', dbOnly)).resolves.toMatchObject({ content: 'only here' });
  });

  test('an unopenable database answers the local draft', async () => {
    const broken = storage(memoryStorage(), { openFails: true });
    storeDraftLocal(draft('local', 1, 1), broken.local);
    await expect(storeDraftDb(draft('db', 2, 2), broken)).resolves.toBe(false);
    await expect(loadDraft('/docs/a.md', 'markdown', broken)).resolves.toMatchObject({ content: 'local' });
  });

  test('a huge draft stays out of local storage but reaches the database', async () => {
    const big = draftRecord('text', '/big.txt', 'x'.repeat(3_000_000), 'y'.repeat(2_500_000), 1, 1);
    const stores = storage();
    expect(storeDraftLocal(big, stores.local)).toBe(false);
    await expect(storeDraftDb(big, stores)).resolves.toBe(true);
    expect((await loadDraft('/big.txt', 'text', stores))?.content.length).toBe(2_500_000);
  });

  test('the older form written alone does not count as protected', () => {
    const local = memoryStorage();
    const refuseCurrent: KeyValueStorage = {
      ...local,
      setItem: (key, value) => {
        if (key.startsWith('tiru.protected-document-draft')) throw new Error('QuotaExceededError');
        local.setItem(key, value);
      },
    };
    expect(storeDraftLocal(draft('c', 1, 1), refuseCurrent)).toBe(false);
  });
});

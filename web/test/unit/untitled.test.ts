import { describe, expect, test } from 'vitest';
import { openKeyValueDatabase } from '../../src/storage/key_value_database';
import { defaultDocumentName, newUntitledId, UntitledDraftStore } from '../../src/documents/save/untitled';
import { fakeIndexedDb } from './fake_indexed_db';
import { memoryStorage } from './storage_doubles';

describe('default names of new documents', () => {
  test.each([
    ['# Q3: Plan?\n\nbody', 'Q3 Plan.md'],
    ['#    Notes  \n', 'Notes.md'],
    ['# a/b\\c*d"e<f>g|h', 'a b c d e f g h.md'],
    ['# Ends with dots...', 'Ends with dots.md'],
    [`# ${'长'.repeat(100)}`, `${'长'.repeat(80)}.md`],
    ['## Second level', '未命名.md'],
    ['no heading', '未命名.md'],
    ['#NoSpace', '未命名.md'],
    ['# ?', '未命名.md'],
  ])('%j → %s', (text, name) => {
    expect(defaultDocumentName(text, '未命名.md')).toBe(name);
  });

  test('ids: creation time in base 36 and 8 hexadecimal digits', () => {
    expect(newUntitledId(36 ** 3)).toMatch(/^1000-[0-9a-f]{8}$/);
  });
});

describe('the untitled draft store', () => {
  const make = () => {
    const factory = fakeIndexedDb();
    return new UntitledDraftStore({ local: memoryStorage(), openDb: () => openKeyValueDatabase({ name: 'tiru-drafts', version: 1, store: 'drafts' }, factory) });
  };

  test('listed newest first; at equal times the later created first', () => {
    const store = make();
    expect(store.storeLocal('a', 'first', 100)).toBe(true);
    expect(store.storeLocal('b', 'second', 100)).toBe(true);
    store.storeLocal('b', 'second', 100);
    expect(store.storeLocal('c', '   ', 300)).toBe(false);
    expect(store.listLocal().map((draft) => draft.id)).toEqual(['a', 'b']);
    store.storeLocal('a', 'first again', 400);
    expect(store.listLocal().map((draft) => draft.id)).toEqual(['a', 'b']);
  });

  test('a deleted draft does not come back from an older database copy', async () => {
    const store = make();
    await store.storeDb({ version: 3, id: 'gone', content: 'x', createdAt: 1, updatedAt: 1 });
    await store.storeDb({ version: 3, id: 'kept', content: 'y', createdAt: 1, updatedAt: 2 });
    await store.delete('gone', 10);
    await store.storeDb({ version: 3, id: 'gone', content: 'x', createdAt: 1, updatedAt: 1 });
    expect((await store.listAll()).map((draft) => draft.id)).toEqual(['kept']);
    expect(store.listLocal()).toEqual([]);
  });

  test('a draft too large for local storage is kept in the database and listed', async () => {
    const store = make();
    const content = 'z'.repeat(6_000_000);
    expect(store.storeLocal('big', content, 5)).toBe(false);
    await store.storeDb({ version: 3, id: 'big', content, createdAt: 5, updatedAt: 5 });
    expect((await store.listAll()).map((draft) => draft.id)).toEqual(['big']);
  });
});

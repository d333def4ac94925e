/// <reference lib="dom" />
import { describe, expect, test } from 'vitest';
import { openKeyValueDatabase } from '../../src/storage/key_value_database';
import { readJson, readText, removeKey, writeJson, writeText } from '../../src/storage/local_store';
import { DraftDatabase, protectedTextDraftKey, sourceAutoSaveDefaultKey } from '../../src/storage/storage_keys';
import { fakeIndexedDb } from './fake_indexed_db';
import { memoryStorage, throwingStorage } from './storage_doubles';

const isStringArray = (value: unknown): value is string[] =>
  Array.isArray(value) && value.every((item) => typeof item === 'string');

describe('local storage', () => {
  test.each([
    ['corrupt JSON', '{"a":', ['fallback']],
    ['JSON of the wrong shape', '{"a":1}', ['fallback']],
    ['a valid value', '["a","b"]', ['a', 'b']],
  ])('%s', (_label, stored, expected) => {
    const storage = memoryStorage({ 'velt.pinned': stored });
    expect(readJson('velt.pinned', ['fallback'], isStringArray, storage)).toEqual(expected);
  });

  test('failing storage answers "not done" instead of throwing', () => {
    const storage = throwingStorage();
    expect(readText('velt.lang', storage)).toBeNull();
    expect(readJson('velt.recent', [], isStringArray, storage)).toEqual([]);
    expect(writeText('velt.lang', 'en', storage)).toBe(false);
    expect(writeJson('velt.recent', [], storage)).toBe(false);
    expect(removeKey('velt.recent', storage)).toBe(false);
    expect(writeText('velt.lang', 'en', null)).toBe(false);
  });

  test('values that cannot become JSON are not written', () => {
    const storage = memoryStorage();
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    expect(writeJson('k', cyclic, storage)).toBe(false);
    expect(writeJson('k', undefined, storage)).toBe(false);
    expect(writeJson('k', { a: 1 }, storage)).toBe(true);
    expect(storage.values.get('k')).toBe('{"a":1}');
  });

  test('keys made of a prefix encode their value', () => {
    expect(protectedTextDraftKey('markdown:/a b.md')).toBe('tiru.protected-document-draft.v2:markdown%3A%2Fa%20b.md');
    expect(sourceAutoSaveDefaultKey('tiru-created')).toBe('tiru.source-autosave-global.v1:tiru-created');
  });
});

describe('IndexedDB', () => {
  test('a value put is read back, listed and deleted', async () => {
    const db = await openKeyValueDatabase(DraftDatabase, fakeIndexedDb());
    expect(db).not.toBeNull();
    expect(await db!.put('file:/a.md', { bytes: new Uint8Array([1, 2]) })).toBe(true);
    expect(await db!.get('file:/a.md')).toEqual({ bytes: new Uint8Array([1, 2]) });
    expect(await db!.keys()).toEqual(['file:/a.md']);
    expect(await db!.delete('file:/a.md')).toBe(true);
    expect(await db!.get('file:/a.md')).toBeUndefined();
  });

  test.each([
    ['no IndexedDB at all', null],
    ['an open that throws', fakeIndexedDb({ openThrows: true })],
    ['an open that fails', fakeIndexedDb({ openFails: true })],
    ['an open blocked by another connection', fakeIndexedDb({ openBlocked: true })],
  ])('%s answers no database', async (_label, factory) => {
    expect(await openKeyValueDatabase(DraftDatabase, factory)).toBeNull();
  });

  test('failing requests answer "not done"', async () => {
    const db = (await openKeyValueDatabase(DraftDatabase, fakeIndexedDb({ requestsFail: true })))!;
    expect(await db.put('k', 1)).toBe(false);
    expect(await db.get('k')).toBeUndefined();
    expect(await db.keys()).toBeNull();
    expect(await db.delete('k')).toBe(false);
  });

  test('a closed database answers "not done"', async () => {
    const db = (await openKeyValueDatabase(DraftDatabase, fakeIndexedDb()))!;
    db.close();
    expect(await db.put('k', 1)).toBe(false);
    expect(await db.get('k')).toBeUndefined();
  });
});

import { describe, expect, test } from 'vitest';
import { parseTagIndex, readTagFileText, setTags, splitTagText, tagCounts, tagSuggestions, tagIndexText, type TagIndexFile } from '../../src/agent/tag_index';
import { TagIndexStore } from '../../src/agent/tag_index_store';

const index = (files: TagIndexFile['files'], tags: string[] = []): TagIndexFile => ({ version: 1, tags, files });
const entry = (tags: string[], name = 'x') => ({ tags, name, size: -1, mtime: -1 });

describe('reading tags.json', () => {
  test('entries are cleaned; blank-tagged files and stray values are dropped', () => {
    const parsed = parseTagIndex({
      version: 7,
      tags: ['a', ' ', 'a', 3, 'b '],
      files: {
        '/d/one.md': { tags: [' a ', 'a', '', 'c', 5], name: 'one.md', size: 12, mtime: 100 },
        '/d/blank.md': { tags: ['  ', ''] },
        '/d/bare.md': { tags: ['z'], size: 'big' },
        '/d/array.md': ['a'],
        '/d/notags.md': { name: 'n' },
      },
    });
    expect(parsed).toEqual(
      index(
        {
          '/d/one.md': { tags: ['a', 'c'], name: 'one.md', size: 12, mtime: 100 },
          '/d/bare.md': { tags: ['z'], name: 'bare.md', size: -1, mtime: -1 },
        },
        ['a', 'b '],
      ),
    );
    expect(parseTagIndex({ files: [] })).toEqual(index({}));
  });

  test.each([
    ['', 'index'],
    ['  \n', 'index'],
    ['{"version":1,"tags":["a"],"files":{}}', 'index'],
    ['{"version":1,"tags":["a"],"fil', 'damaged'],
    ['[1,2]', 'damaged'],
    ['null', 'damaged'],
    ['"text"', 'damaged'],
  ])('%j reads as %s', (text, state) => {
    expect(readTagFileText(text).state).toBe(state);
  });
});

describe('changing tags', () => {
  test('the last tag removed drops the entry but keeps the tag known; a missing file gets -1 facts', () => {
    const tagged = setTags(index({}), ['/d/a.md', '/d/gone.md'], ['x', ' y', 'x'], [{ path: '/d/a.md', name: 'a.md', size: 3, mtime: 9 }]);
    expect(tagged.files).toEqual({
      '/d/a.md': { tags: ['x', 'y'], name: 'a.md', size: 3, mtime: 9 },
      '/d/gone.md': { tags: ['x', 'y'], name: 'gone.md', size: -1, mtime: -1 },
    });
    const cleared = setTags(tagged, ['/d/a.md'], [' '], []);
    expect(Object.keys(cleared.files)).toEqual(['/d/gone.md']);
    expect(cleared.tags).toEqual(['x', 'y']);
  });

  test('typed tags split at white space, "," and "，"', () => {
    expect(splitTagText('工作，报告 2024, ,x')).toEqual(['工作', '报告', '2024', 'x']);
  });

  test('counts follow the visible files, highest first, then by text', () => {
    const tags = index({ '/a': entry(['b', 'a']), '/b': entry(['b', 'extra']), '/hidden': entry(['a', 'a2']) }, ['a', 'b', 'c']);
    expect(tagCounts(tags, ['/a', '/b', '/b'])).toEqual([
      { tag: 'b', count: 2 },
      { tag: 'a', count: 1 },
      { tag: 'extra', count: 1 },
      { tag: 'c', count: 0 },
    ]);
  });

  test.each([
    [['2024', 'tax', 'work'], ['work', '2024']],
    [['2024', 'tax'], ['2024', 'work']],
  ])('suggestions with the known tags %j', (known, expected) => {
    expect(tagSuggestions(index({}, known), { path: '/u/work/report-2024.pdf', name: 'report-2024.pdf' })).toEqual(expected);
  });
});

// A data folder in memory with the agent's hand on it.
function dataFolder(initial: Record<string, string> = {}) {
  const files = new Map(Object.entries(initial));
  const writes: Array<[string, string]> = [];
  const logs: string[] = [];
  const store = new TagIndexStore({
    readAppData: async (name) => files.get(name) ?? '',
    writeAppData: async (name, content) => {
      writes.push([name, content]);
      files.set(name, content);
    },
    statFiles: async (paths) => paths.map((path) => ({ path, name: path.split('/').at(-1)!, size: 1, mtime: 2 })),
    log: (...values) => logs.push(values.join(' ')),
  });
  return { files, writes, logs, store, fileIndex: () => JSON.parse(files.get('tags.json')!) as TagIndexFile };
}

const good = tagIndexText(index({ '/d/a.md': entry(['keep']), '/d/b.md': entry(['also']) }, ['keep', 'also']));

describe('the shared file', () => {
  test('a damaged file keeps the last good index shown and is set aside once', async () => {
    const folder = dataFolder({ 'tags.json': good });
    await folder.store.reload();
    folder.files.set('tags.json', good.slice(0, 40));
    await folder.store.reload();
    await folder.store.reload();
    expect(Object.keys(folder.store.index().files)).toEqual(['/d/a.md', '/d/b.md']);
    expect(folder.writes).toEqual([['tags.bad.json', good.slice(0, 40)]]);
  });

  test('a write starts from the file as an agent left it', async () => {
    const folder = dataFolder({ 'tags.json': good });
    await folder.store.reload();
    const agentEdit = index({ '/d/a.md': entry(['keep', 'agent']), '/d/b.md': entry(['also']), '/d/c.md': entry(['new']) }, ['keep', 'also', 'agent', 'new']);
    folder.files.set('tags.json', tagIndexText(agentEdit));
    await folder.store.setTags(['/d/b.md'], ['mine']);
    expect(folder.fileIndex().files['/d/c.md']?.tags).toEqual(['new']);
    expect(folder.fileIndex().files['/d/a.md']?.tags).toEqual(['keep', 'agent']);
    expect(folder.fileIndex().files['/d/b.md']).toEqual({ tags: ['mine'], name: 'b.md', size: 1, mtime: 2 });
  });

  test('over a damaged file a change is applied to the last good index, after the damage is set aside', async () => {
    const folder = dataFolder({ 'tags.json': good });
    await folder.store.reload();
    folder.files.set('tags.json', '{"tags": [');
    await folder.store.setTags(['/d/c.md'], ['t']);
    expect(folder.files.get('tags.bad.json')).toBe('{"tags": [');
    expect(Object.keys(folder.fileIndex().files)).toEqual(['/d/a.md', '/d/b.md', '/d/c.md']);
  });

  test('a file damaged from the start is never replaced by a smaller index', async () => {
    const folder = dataFolder({ 'tags.json': '{"files": {"/d/a.md": {"tags": ["x"]}' });
    await folder.store.reload();
    await expect(folder.store.setTags(['/d/c.md'], ['t'])).resolves.toBe(false);
    expect(folder.files.get('tags.json')).toBe('{"files": {"/d/a.md": {"tags": ["x"]}');
    expect(folder.files.get('tags.bad.json')).toBe('{"files": {"/d/a.md": {"tags": ["x"]}');
  });

  test('only a missing or empty file means no tags', async () => {
    const folder = dataFolder({ 'tags.json': good });
    await folder.store.reload();
    folder.files.set('tags.json', '');
    await folder.store.reload();
    expect(folder.store.index().files).toEqual({});
  });

  test('a rename moves the tags with fresh facts; an untagged file changes nothing', async () => {
    const folder = dataFolder({ 'tags.json': good });
    await folder.store.reload();
    await folder.store.follow('/d/a.md', '/e/plan.md');
    expect(folder.fileIndex().files['/e/plan.md']).toEqual({ tags: ['keep'], name: 'plan.md', size: 1, mtime: 2 });
    expect(folder.fileIndex().files['/d/a.md']).toBeUndefined();
    const writes = folder.writes.length;
    await folder.store.follow('/d/none.md', '/d/other.md');
    expect(folder.writes.length).toBe(writes);
  });

  test('re-reading waits while the page writes', async () => {
    const folder = dataFolder({ 'tags.json': good });
    await folder.store.reload();
    const writing = folder.store.setTags(['/d/a.md'], ['changed']);
    folder.files.set('tags.json', '');
    await folder.store.reload();
    await writing;
    expect(folder.store.index().files['/d/a.md']?.tags).toEqual(['changed']);
  });
});

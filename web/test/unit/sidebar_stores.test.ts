import { describe, expect, test } from 'vitest';
import { loadFolderSort, sortModeOf } from '../../src/shell/folder_sort';
import { mergeListings, refreshListings } from '../../src/shell/linked_listing';
import { loadPinned, renamePin, togglePin } from '../../src/shell/pinned';
import { clearRecent, loadRecent, moveToFront, renameRecent, reorderRecent } from '../../src/shell/recent_list';
import {
  createFolder,
  deleteFolder,
  loadFolders,
  putIntoFolder,
  removeFromFolders,
  renameFolder,
  renameInFolders,
} from '../../src/shell/sidebar_folders';
import { memoryStorage } from './storage_doubles';

const entries = (...paths: string[]) => paths.map((path) => ({ path, name: path.split('/').at(-1)! }));
const pathsOf = (list: Array<{ path: string }>) => list.map((entry) => entry.path);

describe('stored values that are not what they should be', () => {
  test.each([
    ['velt.recent', '{not json', []],
    ['velt.recent', '{"path":"/a.md"}', []],
    ['velt.recent', JSON.stringify([null, 3, { path: 7 }, { path: '/a.md' }, { path: '/b.md', name: 'B' }, { name: 'x' }]), [
      { path: '/a.md', name: 'a.md' },
      { path: '/b.md', name: 'B' },
    ]],
  ])('%s = %s reads as %j', (key, stored, expected) => {
    expect(loadRecent(memoryStorage({ [key]: stored }))).toEqual(expected);
  });

  test('folders keep only well-formed entries, once per id', () => {
    const stored = JSON.stringify([
      { id: 'f1', name: 'A', paths: ['/a.md', 4, null] },
      { id: 'f1', name: 'again', paths: [] },
      { id: 2, name: 'bad id', paths: [] },
      { id: 'f3', paths: [] },
      'text',
      { id: 'f4', name: 'L', paths: ['/stray.md'], linkedPath: '/docs', collapsed: 'yes' },
      { id: 'f5', name: 'no paths' },
    ]);
    expect(loadFolders(memoryStorage({ 'velt.folders': stored }))).toEqual([
      { id: 'f1', name: 'A', paths: ['/a.md'] },
      { id: 'f4', name: 'L', paths: [], linkedPath: '/docs' },
      { id: 'f5', name: 'no paths', paths: [] },
    ]);
    expect(loadFolders(memoryStorage({ 'velt.folders': '[' }))).toEqual([]);
  });

  test('pins keep their text elements; sort modes outside the six are dropped', () => {
    expect(loadPinned(memoryStorage({ 'velt.pinned': JSON.stringify(['/a.md', 1, null, '/b.md']) }))).toEqual(['/a.md', '/b.md']);
    expect(loadPinned(memoryStorage({ 'velt.pinned': '"x"' }))).toEqual([]);
    const sort = loadFolderSort(memoryStorage({ 'velt.folderSort': JSON.stringify({ f1: 'mtime-desc', f2: 'size-asc', f3: 3 }) }));
    expect(sort).toEqual({ f1: 'mtime-desc' });
    expect(sortModeOf(sort, 'f2')).toBe('name-asc');
    expect(loadFolderSort(memoryStorage({ 'velt.folderSort': '[]' }))).toEqual({});
  });
});

describe('recent list', () => {
  test('clearing keeps exactly the pinned entries, in list order', () => {
    const { kept, removed } = clearRecent(entries('/a.md', '/b.md', '/c.md', '/d.md'), ['/d.md', '/b.md', '/gone.md']);
    expect(pathsOf(kept)).toEqual(['/b.md', '/d.md']);
    expect(removed).toEqual(['/a.md', '/c.md']);
  });

  test.each([
    ['/c.md', '/a.md', ['/c.md', '/a.md', '/b.md']],
    ['/a.md', null, ['/b.md', '/c.md', '/a.md']],
    ['/a.md', '/nowhere.md', ['/b.md', '/c.md', '/a.md']],
    ['/a.md', '/a.md', ['/a.md', '/b.md', '/c.md']],
    ['/x.md', '/a.md', ['/a.md', '/b.md', '/c.md']],
    ['/a.md', '/c.md', ['/b.md', '/a.md', '/c.md']],
  ])('reordering %s before %s', (path, before, expected) => {
    expect(pathsOf(reorderRecent(entries('/a.md', '/b.md', '/c.md'), path, before))).toEqual(expected);
  });

  test('a saved new document goes first once; a renamed file keeps its place with its new name', () => {
    expect(pathsOf(moveToFront(entries('/a.md', '/b.md'), '/b.md'))).toEqual(['/b.md', '/a.md']);
    expect(renameRecent(entries('/a.md', '/b.md'), '/b.md', '/d/plan.md')).toEqual([
      { path: '/a.md', name: 'a.md' },
      { path: '/d/plan.md', name: 'plan.md' },
    ]);
  });
});

describe('folders and pins', () => {
  const two = [
    { id: 'A', name: 'A', paths: ['/x.md'] },
    { id: 'B', name: 'B', paths: [] as string[] },
  ];

  test('a path lies in at most one folder', () => {
    const moved = putIntoFolder(two, '/x.md', 'B');
    expect(moved.map((folder) => folder.paths)).toEqual([[], ['/x.md']]);
    expect(putIntoFolder(moved, '/x.md', 'B')).toEqual(moved);
    expect(putIntoFolder(moved, '/x.md', null).map((folder) => folder.paths)).toEqual([[], []]);
  });

  test('create, rename (trimmed, never empty), delete', () => {
    const made = createFolder(two, 'New Folder', 'C');
    expect(made.at(-1)).toEqual({ id: 'C', name: 'New Folder', paths: [] });
    expect(renameFolder(made, 'C', '  Work ').at(-1)!.name).toBe('Work');
    expect(renameFolder(made, 'C', '   ').at(-1)!.name).toBe('New Folder');
    expect(deleteFolder(made, 'A').map((folder) => folder.id)).toEqual(['B', 'C']);
  });

  test('removed and renamed paths follow in every folder; pins toggle and follow', () => {
    expect(removeFromFolders(two, ['/x.md'])[0]!.paths).toEqual([]);
    expect(renameInFolders(two, '/x.md', '/y.md')[0]!.paths).toEqual(['/y.md']);
    expect(togglePin(['/a.md'], '/b.md')).toEqual(['/a.md', '/b.md']);
    expect(togglePin(['/a.md', '/b.md'], '/a.md')).toEqual(['/b.md']);
    expect(renamePin(['/a.md', '/b.md'], '/a.md', '/c.md')).toEqual(['/c.md', '/b.md']);
  });
});

describe('linked folder refresh', () => {
  const folders = [
    { id: 'L1', name: 'docs', paths: [], linkedPath: '/docs' },
    { id: 'V', name: 'virtual', paths: ['/a.md'] },
    { id: 'L2', name: 'locked', paths: [], linkedPath: '/locked' },
    { id: 'L3', name: 'gone', paths: [], linkedPath: '/gone' },
  ];
  const file = (path: string, mtime = 1) => ({ name: path.split('/').at(-1)!, path, is_dir: false, mtime, ctime: mtime });

  test('files of known kinds are listed; an unlistable folder shows empty while it exists and leaves once gone', async () => {
    const result = await refreshListings(folders, {
      listDirDeep: async (path) => {
        if (path !== '/docs') throw new Error('EACCES');
        return { entries: [file('/docs/a.md'), file('/docs/core'), file('/docs/sub/b.pdf', 5)], truncated: true };
      },
      isDirectory: async (path) => path === '/locked',
    });
    expect(result.listings).toEqual({
      L1: { files: [{ path: '/docs/a.md', name: 'a.md', mtime: 1, ctime: 1 }, { path: '/docs/sub/b.pdf', name: 'b.pdf', mtime: 5, ctime: 5 }], truncated: true },
      L2: { files: [], truncated: false },
    });
    expect(result.vanished).toEqual(['L3']);
  });

  test('a folder linked while listing keeps its previous listing; unlinked ones are dropped', () => {
    const previous = { L2: { files: [], truncated: true }, OLD: { files: [], truncated: false } };
    expect(mergeListings(folders, { L1: { files: [], truncated: false } }, previous)).toEqual({
      L1: { files: [], truncated: false },
      L2: { files: [], truncated: true },
      L3: { files: [], truncated: false },
    });
  });
});

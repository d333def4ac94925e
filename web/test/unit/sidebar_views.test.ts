import { describe, expect, test } from 'vitest';
import { emptyTagIndex } from '../../src/agent/tag_index';
import { chooseKind, chooseTag, disambiguatedPaths, filteredFiles, kindCounts, knownFiles, ALL_TAGS } from '../../src/shell/known_files';
import { linkedTree, type TreeFolder } from '../../src/shell/linked_tree';

const file = (path: string, mtime: number, ctime = mtime) => ({ path, name: path.split('/').at(-1)!, mtime, ctime });

// Folders first, then files, as name lists per level.
const shape = (folder: TreeFolder): unknown[] => [...folder.folders.map((child) => ({ [child.name]: shape(child) })), ...folder.files.map((f) => f.name)];

describe('a linked folder as a tree', () => {
  const files = [file('/p/z.md', 50), file('/p/a.md', 10), file('/p/old/x.md', 20), file('/p/new/deep/y.md', 90), file('/p/new/b.md', 5)];

  test.each([
    ['name-asc', [{ new: [{ deep: ['y.md'] }, 'b.md'] }, { old: ['x.md'] }, 'a.md', 'z.md']],
    ['name-desc', [{ old: ['x.md'] }, { new: [{ deep: ['y.md'] }, 'b.md'] }, 'z.md', 'a.md']],
    ['mtime-desc', [{ new: [{ deep: ['y.md'] }, 'b.md'] }, { old: ['x.md'] }, 'z.md', 'a.md']],
    ['mtime-asc', [{ old: ['x.md'] }, { new: [{ deep: ['y.md'] }, 'b.md'] }, 'a.md', 'z.md']],
  ] as const)('sorted %s, sub-folders first', (mode, expected) => {
    expect(shape(linkedTree('/p', files, mode))).toEqual(expected);
  });

  test('counts and equal times fall back to the name', () => {
    const tree = linkedTree('/p/', [file('/p/b.md', 1), file('/p/a.md', 1), file('/p/s/c.md', 1)], 'ctime-desc');
    expect(tree.count).toBe(3);
    expect(shape(tree)).toEqual([{ s: ['c.md'] }, 'a.md', 'b.md']);
  });
});

describe('known files and filters', () => {
  const known = knownFiles(
    [{ path: '/w/Plan.md', name: 'Plan.md' }, { path: '/h/report.pdf', name: 'report.pdf' }],
    { L: { files: [file('/h/plan.md', 1), file('/w/Plan.md', 1), file('/h/notes.md', 1)], truncated: false } },
  );

  test('recent first, linked ones once; same names in any case are told apart', () => {
    expect(known.map((f) => `${f.source}:${f.path}`)).toEqual(['recent:/w/Plan.md', 'recent:/h/report.pdf', 'linked:/h/plan.md', 'linked:/h/notes.md']);
    expect([...disambiguatedPaths(known)]).toEqual(['/w/Plan.md', '/h/plan.md']);
    expect(kindCounts(known)).toEqual([
      { kind: 'markdown', count: 3 },
      { kind: 'pdf', count: 1 },
    ]);
  });

  test('one filter at a time; the active one again returns to all', () => {
    const byKind = chooseKind({ kind: null, tag: 'x', search: 'pl' }, 'markdown');
    expect(byKind).toEqual({ kind: 'markdown', tag: null, search: 'pl' });
    expect(filteredFiles(known, byKind, emptyTagIndex()).map((f) => f.path)).toEqual(['/w/Plan.md', '/h/plan.md']);
    expect(chooseKind(byKind, 'markdown').kind).toBeNull();
    expect(chooseTag(byKind, 'x')).toEqual({ kind: null, tag: 'x', search: 'pl' });
    expect(chooseTag({ kind: null, tag: 'x', search: '' }, ALL_TAGS).tag).toBeNull();
  });
});

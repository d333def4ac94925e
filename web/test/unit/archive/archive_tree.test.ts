import { describe, expect, test } from 'vitest';
import { buildTree, formatSize, visibleRows } from '../../../src/views/archive/archive_tree';
import { memberShape } from '../../../src/views/archive/member_preview';

const file = (path: string, size = 1) => ({ path, name: path.slice(path.lastIndexOf('/') + 1), size, dir: false });
const folder = (path: string) => ({ path, name: path.slice(path.lastIndexOf('/') + 1), size: 0, dir: true });
const shown = (rows: ReturnType<typeof visibleRows>) => rows.map((row) => `${'  '.repeat(row.depth)}${row.node.name}`);

describe('the archive tree', () => {
  test('a file without folder entries still shows its folders', () => {
    expect(shown(visibleRows(buildTree([file('a/b/c.txt')]), new Set()))).toEqual(['a', '  b', '    c.txt']);
  });

  test('folders come first, then names in locale order, at every level', () => {
    const tree = buildTree([file('z.txt'), file('b/y.txt'), folder('a'), file('B.md'), file('b/c/x.txt'), file('b/a.txt')]);
    expect(shown(visibleRows(tree, new Set()))).toEqual(['a', 'b', '  c', '    x.txt', '  a.txt', '  y.txt', 'B.md', 'z.txt']);
  });

  test('a collapsed folder hides everything under it', () => {
    const tree = buildTree([file('b/c/x.txt'), file('b/y.txt'), file('top.txt')]);
    expect(shown(visibleRows(tree, new Set(['b'])))).toEqual(['b', 'top.txt']);
    expect(shown(visibleRows(tree, new Set(['b/c'])))).toEqual(['b', '  c', '  y.txt', 'top.txt']);
  });

  test('a folder entry after its files is one folder, not two', () => {
    const tree = buildTree([file('docs/a.txt'), folder('docs')]);
    expect(tree.children.map((node) => node.path)).toEqual(['docs']);
  });
});

test.each([
  [0, ''],
  [1, '1 B'],
  [1023, '1023 B'],
  [1024, '1.0 KB'],
  [1536, '1.5 KB'],
  [1024 * 1024 - 1, '1024.0 KB'],
  [1024 * 1024, '1.0 MB'],
  [5.25 * 1024 * 1024, '5.3 MB'],
])('%i bytes are written "%s"', (bytes, text) => {
  expect(formatSize(bytes)).toBe(text);
});

test.each([
  ['photo.PNG', { kind: 'image', type: 'image/png' }],
  ['icon.ico', { kind: 'image', type: 'image/x-icon' }],
  ['logo.svg', { kind: 'image', type: 'image/svg+xml' }],
  ['README.md', { kind: 'text' }],
  ['index.html', { kind: 'text' }],
  ['main.rs', { kind: 'text' }],
  ['data.bin', { kind: 'binary' }],
  ['no-extension', { kind: 'binary' }],
])('%s previews as %o', (name, shape) => {
  expect(memberShape(name)).toEqual(shape);
});

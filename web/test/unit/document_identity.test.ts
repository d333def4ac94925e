import { describe, expect, test } from 'vitest';
import { choosePath, documentIdOfPath, documentIdentity } from '../../src/documents/document_identity';
import { decideSession, withRevisionQuery, type DocumentRevision } from '../../src/documents/document_session';
import { pathFingerprint, sourceFingerprint, statFingerprint, textFingerprint } from '../../src/bridge/fingerprints';

describe('document identity', () => {
  test.each([
    ['linux', '/Users/a//b/', 'file:/Users/a/b'],
    ['mac', '/Users/a/b', 'file:/Users/a/b'],
    ['linux', '/', 'file:/'],
    ['linux', '//x', 'file:/x'],
    ['linux', 'caf\u0065\u0301.md', 'file:caf\u00e9.md'],
    ['linux', '/Docs/A.md', 'file:/Docs/A.md'],
    ['windows', 'C:/Docs/A.md', 'file:c:\\docs\\a.md'],
    ['windows', 'c:\\docs\\a.MD', 'file:c:\\docs\\a.md'],
    ['windows', 'C:\\', 'file:c:\\'],
    ['windows', 'C:\\\\Docs\\\\', 'file:c:\\docs'],
    ['windows', '\\\\\\server\\\\share\\', 'file:\\\\server\\share'],
    ['windows', '//server/share/f.txt', 'file:\\\\server\\share\\f.txt'],
    ['windows', '\\\\', 'file:\\\\'],
  ] as const)('%s: %s', (platform, path, id) => {
    expect(documentIdentity(path, platform).documentId).toBe(id);
  });

  test('the requested path keeps its letter case; a real path only marks an alias', () => {
    const identity = documentIdentity('C:/Docs/A.md', 'windows');
    expect(identity).toMatchObject({ requestedPath: 'C:\\Docs\\A.md', canonicalPath: 'c:\\docs\\a.md', realPath: null, aliasRisk: false, aliasPolicy: 'path' });
    expect(documentIdentity('/a/link.md', 'linux', '/a/target.md')).toMatchObject({ realPath: '/a/target.md', aliasRisk: true, aliasPolicy: 'keep-requested-path' });
    expect(documentIdentity('/a/b.md', 'linux', '/a//b.md/').aliasRisk).toBe(false);
  });

  test.each([
    ['C:\\Docs\\A.md', 'file:c:\\docs\\a.md'],
    ['\\\\server\\x', 'file:\\\\server\\x'],
    ['//server/x', 'file:\\\\server\\x'],
    ['/Users/A.md', 'file:/Users/A.md'],
  ])('the id of a bare path %s', (path, id) => {
    expect(documentIdOfPath(path)).toBe(id);
  });
});

describe('path choice', () => {
  const id = (path: string) => documentIdentity(path, 'linux').documentId;

  test.each([
    // raw path, current path, recent paths, chosen path, same document
    ['/a//b.md', '/a/b.md', [], '/a/b.md', true],
    ['/a/b.md', '/a//b.md', ['/a/b.md'], '/a/b.md', false],
    ['/a/c.md', '/a/b.md', ['/a/c.md'], '/a/c.md', false],
    ['/a//c.md/', null, ['/a/c.md'], '/a/c.md', false],
    ['/a//d.md', null, [], '/a/d.md', false],
  ] as const)('%s with %s open', (raw, current, recent, path, sameDocument) => {
    expect(choosePath(raw, 'linux', current, current === null ? null : id(current), recent)).toEqual({ path, sameDocument });
  });
});

describe('session decision', () => {
  const identity = (path: string) => documentIdentity(path, 'linux');
  const open = (path: string, current: DocumentRevision | null, fingerprint: string, force = false) =>
    decideSession({ identity: identity(path), current, fingerprint, requestId: `open-${path}`, force });

  test('a first open is generation 1, an unchanged reopen keeps it, a forced one moves on', () => {
    const first = open('/a.md', null, 'fnv1a32:1a47e90b:3');
    expect(first).toEqual({
      outcome: 'apply',
      revision: { documentId: 'file:/a.md', fingerprint: 'fnv1a32:1a47e90b:3', generation: 1, requestId: 'open-/a.md' },
    });
    expect(open('/a.md', first.revision, 'fnv1a32:1a47e90b:3')).toEqual({ outcome: 'unchanged', revision: first.revision });
    expect(open('/a.md', first.revision, 'fnv1a32:1a47e90b:3', true)).toMatchObject({ outcome: 'apply', revision: { generation: 2 } });
    expect(open('/a.md', first.revision, 'fnv1a32:c4a1e8e0:3')).toMatchObject({ outcome: 'apply', revision: { generation: 2 } });
  });

  test('another document starts again at generation 1', () => {
    const a = open('/a.md', null, 'x').revision;
    const a2 = open('/a.md', a, 'x', true).revision;
    const b = open('/b.md', a2, 'x').revision;
    expect(b.generation).toBe(1);
    expect(open('/a.md', b, 'x').revision.generation).toBe(1);
  });

  test.each([
    ['asset://localhost/a.png', 3, 'asset://localhost/a.png?tiru-revision=3'],
    ['asset://localhost/a.png?x=1', 2, 'asset://localhost/a.png?x=1&tiru-revision=2'],
    ['asset://localhost/a.png', 0, 'asset://localhost/a.png'],
    ['asset://localhost/a.png', Number.NaN, 'asset://localhost/a.png'],
    ['asset://localhost/a.png', Number.POSITIVE_INFINITY, 'asset://localhost/a.png'],
  ])('revision query of %s at %s', (url, generation, result) => {
    expect(withRevisionQuery(url, generation)).toBe(result);
  });
});

test('fingerprint texts', () => {
  expect(sourceFingerprint(new Uint8Array())).toBe('fnv1a32:811c9dc5:0');
  expect(textFingerprint('abc')).toBe('fnv1a32:1a47e90b:3');
  expect(textFingerprint('é')).toBe(sourceFingerprint(Uint8Array.from([0xc3, 0xa9])));
  expect(statFingerprint(12, 1700000000)).toBe('stat:12:1700000000');
  expect(pathFingerprint('file:/a.md')).toBe('path:file:/a.md');
});

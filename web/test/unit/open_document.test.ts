import { describe, expect, test } from 'vitest';
import { readTextFile } from '../../src/bridge/commands';
import { textFingerprint } from '../../src/bridge/fingerprints';
import { deferred, setUpDocuments } from './document_test_setup';

describe('the open operation', () => {
  test('a later open wins over an earlier slow one, whose late answer changes nothing', async () => {
    const gate = deferred();
    const docs = setUpDocuments({
      files: {
        readTextFile: async (path) => {
          if (path === '/docs/slow.md') await gate.promise;
          return readTextFile(path);
        },
      },
    });
    docs.write('/docs/slow.md', '# slow\n');
    docs.write('/docs/fast.md', '# fast\n');

    const slow = docs.controller.open('/docs/slow.md');
    await docs.controller.open('/docs/fast.md');
    gate.resolve();
    await slow;

    expect(docs.state().document).toMatchObject({ path: '/docs/fast.md', content: '# fast\n' });
    expect(docs.state().document?.revision).toMatchObject({ generation: 1, requestId: 'open:2' });
    expect(docs.recent.map((entry) => entry.path)).toEqual(['/docs/fast.md']);
  });

  test('a new document supersedes an open still reading', async () => {
    const gate = deferred();
    const docs = setUpDocuments({
      files: {
        readTextFile: async (path) => {
          await gate.promise;
          return readTextFile(path);
        },
      },
    });
    docs.write('/docs/a.md', 'a');
    const opening = docs.controller.open('/docs/a.md');
    await docs.controller.newDocument();
    gate.resolve();
    await opening;
    expect(docs.state().document).toBeNull();
  });

  test('an unchanged file is not applied again; a changed one and a forced reload are', async () => {
    const docs = setUpDocuments();
    docs.write('/docs/a.md', 'one');
    await docs.controller.open('/docs/a.md');
    const first = docs.state().document!;
    expect(first.revision).toEqual({ documentId: 'file:/docs/a.md', fingerprint: textFingerprint('one'), generation: 1, requestId: 'open:1' });

    await docs.controller.open('/docs/a.md');
    expect(docs.state().document).toBe(first);

    await docs.controller.open('/docs/a.md', { forceReload: true });
    expect(docs.state().document?.revision).toMatchObject({ fingerprint: first.revision.fingerprint, generation: 2, requestId: 'open:3' });

    docs.write('/docs/a.md', 'two');
    await docs.controller.refresh('focus');
    expect(docs.state().document).toMatchObject({ content: 'two', revision: { generation: 3 } });
    expect(docs.state().editorText).toBe('two');
  });

  test('edits in hand are never replaced: a changed file raises the conflict instead', async () => {
    const docs = setUpDocuments();
    docs.write('/docs/a.md', 'disk');
    await docs.controller.open('/docs/a.md');
    docs.controller.editorChanged('mine');
    docs.write('/docs/a.md', 'changed elsewhere');

    await docs.controller.refresh('explicit');

    expect(docs.state()).toMatchObject({ editorText: 'mine', savedText: 'disk', document: { content: 'disk', revision: { generation: 1 } } });
    expect(docs.conflicts).toEqual([{ documentId: 'file:/docs/a.md', path: '/docs/a.md', kind: 'markdown', diskText: 'changed elsewhere' }]);
  });

  test('a file that now holds the editor text only moves the fingerprint on', async () => {
    const docs = setUpDocuments();
    docs.write('/docs/a.md', 'old');
    await docs.controller.open('/docs/a.md');
    docs.controller.editorChanged('new');
    docs.store.dispatch({ type: 'saved', kind: 'markdown', content: 'new', fingerprint: docs.state().document!.revision.fingerprint });
    docs.write('/docs/a.md', 'new');

    await docs.controller.open('/docs/a.md');

    expect(docs.state().document?.revision).toMatchObject({ fingerprint: textFingerprint('new'), generation: 1 });
    expect(docs.state().document?.content).toBe('old');
  });

  test('the recent list keeps the spelling it already knows', async () => {
    const composed = '/docs/caf\u00e9.md';
    const docs = setUpDocuments({ recent: [{ path: composed, name: 'café.md' }] });
    docs.write(composed, 'x');
    await docs.controller.open('/docs/cafe\u0301.md');
    expect(docs.state().document?.path).toBe(composed);
    expect(docs.recent).toEqual([{ path: composed, name: 'café.md' }]);
  });

  test.each([
    ['UTF-16 text opens read-only', '/docs/u.txt', Uint8Array.from([0xff, 0xfe, 0x68, 0, 0x69, 0]), { encoding: 'UTF-16LE', content: 'hi' }],
    ['valid JSON is shown indented', '/docs/a.json', new TextEncoder().encode('{"a":[1]}'), { encoding: 'UTF-8', content: '{\n  "a": [\n    1\n  ]\n}' }],
    ['invalid JSON is shown as it is', '/docs/b.json', new TextEncoder().encode('{"a":'), { encoding: 'UTF-8', content: '{"a":' }],
    ['text with NUL is a hex dump', '/docs/c.log', Uint8Array.from([0x41, 0, 0x42]), { encoding: 'binary', kind: 'text' }],
    ['a file of no known kind is tried as text', '/docs/README', new TextEncoder().encode('plain'), { encoding: 'UTF-8', kind: 'text', content: 'plain' }],
  ] as const)('%s', async (_name, path, bytes, expected) => {
    const docs = setUpDocuments({ state: { editing: true } });
    docs.write(path, bytes);
    await docs.controller.open(path);
    expect(docs.state().document).toMatchObject(expected);
    expect(docs.state().editing).toBe(expected.encoding === 'UTF-8');
  });

  test('the base text of a re-indented JSON file stays the file text', async () => {
    const docs = setUpDocuments();
    docs.write('/docs/a.json', '{"a":1}');
    await docs.controller.open('/docs/a.json');
    expect(docs.state()).toMatchObject({ baseText: '{"a":1}', savedText: '{\n  "a": 1\n}', editorText: '{\n  "a": 1\n}' });
  });

  test.each([
    ['a file of no known kind that is not UTF-8', '/docs/blob', 'Unsupported format (this is a binary file, not text)'],
    ['a missing text file', '/docs/missing.md', '“missing.md” could not be found. It may have been moved, renamed or deleted; choose the file again. (os error 2)'],
    ['a missing file of no known kind', '/docs/gone', '“gone” could not be found. It may have been moved, renamed or deleted; choose the file again. (os error 2)'],
    ['a folder', '/docs/folder', '“folder” is a folder, not a file. Open a file inside it instead. (os error 21)'],
    ['a folder with a text extension', '/docs/notes.md', '“notes.md” is a folder, not a file. Open a file inside it instead. (os error 21)'],
  ])('a failed open of %s says what happened to which file', async (_name, path, message) => {
    const docs = setUpDocuments();
    docs.write('/docs/blob', Uint8Array.from([0xff, 0x00, 0xfe]));
    docs.makeDir('/docs/folder');
    docs.makeDir('/docs/notes.md');
    await docs.controller.open(path);
    expect(docs.state().message).toBe(message);
  });

  test('failures go to the message slot, and a later success clears it', async () => {
    const docs = setUpDocuments();
    await docs.controller.open('/docs/missing.md');
    expect(docs.state().message).not.toBeNull();
    expect(docs.state().messagePath).toBe('/docs/missing.md');

    docs.write('/docs/a.md', 'fine');
    await docs.controller.open('/docs/a.md');
    expect(docs.state()).toMatchObject({ message: null, document: { path: '/docs/a.md' } });
  });

  test('other kinds are fingerprinted without being read', async () => {
    const docs = setUpDocuments();
    docs.write('/docs/a.zip', Uint8Array.from([1, 2, 3]));
    await docs.controller.open('/docs/a.zip');
    const mtime = Math.floor(docs.bridge.core.fs.stat('/docs/a.zip').mtimeMs / 1000);
    expect(docs.state().document).toMatchObject({ kind: 'archive', content: '', revision: { fingerprint: `stat:3:${mtime}`, generation: 1 } });

    docs.bridge.failNext('binary_source_fingerprint', 'disk on fire');
    docs.write('/docs/p.png', Uint8Array.from([1]));
    await docs.controller.open('/docs/p.png');
    expect(docs.state().message).toBe('“p.png” could not be opened. (disk on fire)');
  });

  test('the zoom is remembered per path', async () => {
    const docs = setUpDocuments();
    docs.write('/docs/a.png', Uint8Array.from([1]));
    docs.write('/docs/b.html', '<p>');
    await docs.controller.open('/docs/a.png');
    for (let i = 0; i < 22; i++) docs.controller.zoomBy(0.1);
    expect(docs.state().zoom).toBe(4);
    await docs.controller.open('/docs/b.html');
    expect(docs.state().zoom).toBe(1);
    await docs.controller.open('/docs/a.png');
    expect(docs.state().zoom).toBe(4);
  });
});

describe('leaving a document', () => {
  test('without changes, close goes back to the home screen', async () => {
    const docs = setUpDocuments();
    docs.write('/docs/a.md', 'a');
    await docs.controller.open('/docs/a.md');
    await docs.controller.closeDocument();
    expect(docs.state()).toMatchObject({ document: null, editorText: '', decision: null });
  });

  test('with unsaved edits, close asks; Cancel keeps everything', async () => {
    const docs = setUpDocuments();
    docs.write('/docs/a.md', 'a');
    await docs.controller.open('/docs/a.md');
    docs.controller.editorChanged('a and more');
    await docs.controller.closeDocument();
    expect(docs.state().decision).toBe('close');

    await docs.controller.decisionGoOn(); // an unprotected draft cannot be discarded
    expect(docs.state().decision).toBe('close');

    docs.controller.decisionCancel();
    expect(docs.state()).toMatchObject({ decision: null, editorText: 'a and more', document: { path: '/docs/a.md' } });
  });

  test('once the draft is protected, going on discards the edits', async () => {
    const docs = setUpDocuments({ saveRoad: { isProtected: () => true } });
    docs.write('/docs/a.md', 'a');
    await docs.controller.open('/docs/a.md');
    docs.controller.editorChanged('b');
    await docs.controller.newDocument();
    await docs.controller.decisionGoOn();
    expect(docs.state()).toMatchObject({ decision: null, document: null, editorText: '' });
  });

  test('opening another file while the edits are unprotected asks; a protected draft lets it open', async () => {
    let protectedNow = false;
    const docs = setUpDocuments({ saveRoad: { isProtected: () => protectedNow } });
    docs.write('/docs/a.md', 'a');
    docs.write('/docs/b.md', 'b');
    await docs.controller.open('/docs/a.md');
    docs.controller.editorChanged('a and more');
    await docs.controller.open('/docs/b.md');
    expect(docs.state()).toMatchObject({ decision: 'open', editorText: 'a and more', document: { path: '/docs/a.md' } });

    await docs.controller.refresh('explicit'); // the same file is no other file
    expect(docs.state().decision).toBe('open');
    docs.controller.decisionCancel();
    expect(docs.state().document?.path).toBe('/docs/a.md');

    await docs.controller.open('/docs/b.md');
    protectedNow = true;
    await docs.controller.decisionGoOn();
    expect(docs.state()).toMatchObject({ decision: null, document: { path: '/docs/b.md' }, editorText: 'b' });
  });

  test('opening another file over protected edits flushes the draft once', async () => {
    const reasons: string[] = [];
    const docs = setUpDocuments({ saveRoad: { isProtected: () => true, flushDraft: async (reason) => (reasons.push(reason), true) } });
    docs.write('/docs/a.md', 'a');
    docs.write('/docs/b.md', 'b');
    await docs.controller.open('/docs/a.md');
    reasons.length = 0;
    docs.controller.editorChanged('a and more');
    await docs.controller.open('/docs/b.md');
    expect(docs.state().document?.path).toBe('/docs/b.md');
    expect(reasons).toEqual(['switch-document']);
  });

  test('a successful save from the decision goes on', async () => {
    const docs = setUpDocuments({ saveRoad: { save: async () => (docs.store.dispatch({ type: 'saved', kind: 'markdown', content: docs.state().editorText, fingerprint: '' }), true) } });
    docs.write('/docs/a.md', 'a');
    await docs.controller.open('/docs/a.md');
    docs.controller.editorChanged('b');
    await docs.controller.closeDocument();
    await docs.controller.decisionSave();
    expect(docs.state()).toMatchObject({ decision: null, document: null });
  });

  test('the window closes at once without changes, else waits for the decision', async () => {
    const docs = setUpDocuments();
    await expect(docs.controller.windowCloseAnswer()).resolves.toBe('close');

    docs.controller.startNewDocument();
    docs.controller.editorChanged('unsaved words');
    const first = docs.controller.windowCloseAnswer();
    await new Promise((settle) => setTimeout(settle, 0));
    const second = docs.controller.windowCloseAnswer();
    await expect(first).resolves.toBe('cancel');
    expect(docs.controller.decisionPending()).toBe(true);
    docs.controller.decisionCancel();
    await expect(second).resolves.toBe('cancel');
    expect(docs.state().editorText).toBe('unsaved words');
  });

  test('the auto-saved revision counts as written', async () => {
    const docs = setUpDocuments();
    docs.write('/docs/a.md', 'a');
    await docs.controller.open('/docs/a.md');
    docs.controller.editorChanged('b');
    docs.store.dispatch({ type: 'auto-saved', kind: 'markdown', revision: 1 });
    await expect(docs.controller.windowCloseAnswer()).resolves.toBe('close');
  });
});

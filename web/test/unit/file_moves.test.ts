import { afterEach, describe, expect, test, vi } from 'vitest';
import { moveFileBack, moveIntoDir, renameFile } from '../../src/bridge/commands';
import { loadDraft, moveDrafts, draftRecord, storeDraftLocal, type DraftStorage } from '../../src/documents/save/drafts';
import { translate } from '../../src/i18n/translate';
import { FileMover, renameTarget, UNDO_MS, type MoveNotice } from '../../src/shell/file_moves';
import { setUpDocuments } from './document_test_setup';
import { memoryStorage } from './storage_doubles';

describe('the name a rename asks for', () => {
  test.each([
    ['/d/notes.md', 'plan', { to: '/d/plan.md' }],
    ['/d/notes.md', ' plan.txt ', { to: '/d/plan.txt' }],
    ['/d/notes.md', 'notes', { to: null }],
    ['/d/.bashrc', 'profile', { to: '/d/profile' }],
    ['/d/Makefile', 'Build', { to: '/d/Build' }],
    ['/d/cafe.md', 'cafe\u0301', { to: '/d/caf\u00e9.md' }],
    ['/d/notes.md', '   ', { error: 'renameEmpty' }],
    ['/d/notes.md', 'a/b', { error: 'renameBadChar' }],
    ['/d/notes.md', 'a\\b', { error: 'renameBadChar' }],
    ['/d/notes.md', 'c:d', { error: 'renameBadChar' }],
    ['/d/notes.md', '.', { error: 'renameDots' }],
    ['/d/notes.md', ' .. ', { error: 'renameDots' }],
  ])('%s renamed to %j', (path, typed, expected) => {
    expect(renameTarget(path, typed)).toEqual(expected);
  });
});

function setUpMoves() {
  const docs = setUpDocuments();
  const followed: Array<[string, string]> = [];
  const notices: Array<MoveNotice | null> = [];
  const messages: string[] = [];
  const mover = new FileMover({
    renameFile,
    moveIntoDir,
    moveFileBack,
    async follow(from, to) {
      followed.push([from, to]);
      await docs.controller.fileMoved(from, to);
    },
    refreshListings: () => undefined,
    showNotice: (notice) => notices.push(notice),
    showMessage: (text) => messages.push(text),
    t: translate('en'),
  });
  const exists = (path: string) => docs.bridge.core.fs.tryStat(path) !== null;
  const commandCalls = () => docs.bridge.calls.filter((call) => ['rename_file', 'move_into_dir', 'move_file_back'].includes(call.command));
  return { docs, mover, followed, notices, messages, exists, commandCalls };
}

describe('rename', () => {
  test('the open document keeps its edits under its new name; its asset folder stays beside it', async () => {
    const { docs, mover, exists } = setUpMoves();
    docs.write('/docs/notes.md', '# notes\n');
    docs.makeDir('/docs/notes.assets');
    docs.write('/docs/notes.assets/pic.png', 'png');
    await docs.controller.open('/docs/notes.md');
    docs.store.dispatch({ type: 'edited', text: '# notes\n\nmore\n' });

    await expect(mover.rename('/docs/notes.md', 'plan')).resolves.toBeNull();

    expect(exists('/docs/plan.md')).toBe(true);
    expect(exists('/docs/notes.md')).toBe(false);
    expect(exists('/docs/notes.assets/pic.png')).toBe(true);
    expect(docs.state().document).toMatchObject({ path: '/docs/plan.md', revision: { documentId: 'file:/docs/plan.md', generation: 1 } });
    expect(docs.state().editorText).toBe('# notes\n\nmore\n');
  });

  test.each([
    ['a/b', 'The file name can\'t contain / \\ :'],
    ['..', 'The file name can\'t be . or ..'],
    ['', 'The file name can\'t be empty'],
  ])('%j is refused before any command', async (typed, text) => {
    const { docs, mover, commandCalls } = setUpMoves();
    docs.write('/docs/a.md', 'a');
    await expect(mover.rename('/docs/a.md', typed)).resolves.toBe(text);
    expect(commandCalls()).toEqual([]);
  });

  test('a taken name and other failures are worded; nothing follows', async () => {
    const { docs, mover, followed } = setUpMoves();
    docs.write('/docs/a.md', 'a');
    docs.write('/docs/b.md', 'b');
    await expect(mover.rename('/docs/a.md', 'b')).resolves.toBe('A file with this name already exists');
    docs.bridge.failNext('rename_file', 'Permission denied (os error 13)');
    await expect(mover.rename('/docs/a.md', 'c')).resolves.toBe('Rename failed: Permission denied (os error 13)');
    expect(followed).toEqual([]);
  });
});

describe('move into a folder and undo', () => {
  afterEach(() => vi.useRealTimers());

  function threeFiles() {
    const setup = setUpMoves();
    setup.docs.makeDir('/docs/box');
    for (const name of ['a.md', 'b.md']) setup.docs.write(`/docs/${name}`, name);
    setup.docs.write('/docs/box/c.md', 'c');
    return setup;
  }

  test('files already there stay and are not reported; undo puts the others back', async () => {
    const { docs, mover, followed, notices, messages, exists } = threeFiles();
    docs.makeDir('/docs/a.assets');
    docs.write('/docs/a.assets/x.png', 'x');
    await mover.moveInto(['/docs/a.md', '/docs/b.md', '/docs/box/c.md'], '/docs/box');
    expect(followed).toEqual([
      ['/docs/a.md', '/docs/box/a.md'],
      ['/docs/b.md', '/docs/box/b.md'],
    ]);
    expect(exists('/docs/box/a.assets/x.png')).toBe(true);
    expect(notices.at(-1)).toEqual({ text: '2 files moved to “box”', undo: true });
    expect(messages).toEqual([]);

    await mover.undo();
    expect(exists('/docs/a.md') && exists('/docs/b.md') && exists('/docs/a.assets/x.png')).toBe(true);
    expect(followed.slice(2)).toEqual([
      ['/docs/box/a.md', '/docs/a.md'],
      ['/docs/box/b.md', '/docs/b.md'],
    ]);
    expect(notices.at(-1)).toBeNull();
    expect(mover.undoOffered).toBe(false);
  });

  test('a half-failed move offers undo for the moved file and lists the other', async () => {
    const { docs, mover, notices, messages } = threeFiles();
    docs.bridge.failNext('move_into_dir', 'NOT_A_FILE');
    await mover.moveInto(['/docs/gone.md', '/docs/a.md'], '/docs/box');
    expect(notices.at(-1)).toEqual({ text: 'Moved to “box”', undo: true });
    expect(messages).toEqual(['Some files were not moved:\ngone.md：NOT_A_FILE']);
  });

  test('undo meets a file of the same name at the old place and leaves both', async () => {
    const { docs, mover, messages, exists } = threeFiles();
    await mover.moveInto(['/docs/a.md'], '/docs/box');
    docs.write('/docs/a.md', 'newcomer');
    await mover.undo();
    expect(exists('/docs/box/a.md')).toBe(true);
    expect(messages.at(-1)).toBe('Some files could not be put back:\na.md：A file with the same name is already in the original place; it was not overwritten');
  });

  test('the undo is offered for 8 seconds only', async () => {
    vi.useFakeTimers();
    const { mover, notices } = threeFiles();
    await mover.moveInto(['/docs/a.md'], '/docs/box');
    vi.advanceTimersByTime(UNDO_MS - 1);
    expect(mover.undoOffered).toBe(true);
    vi.advanceTimersByTime(1000);
    expect(mover.undoOffered).toBe(false);
    expect(notices.at(-1)).toBeNull();
  });
});

test('drafts follow a moved file; a newer draft already at the new path stays', async () => {
  const storage: DraftStorage = { local: memoryStorage(), openDb: async () => null };
  storeDraftLocal(draftRecord('markdown', '/d/a.md', 'base', 'edited', 1, 3), storage.local);
  await moveDrafts('/d/a.md', '/e/a.md', storage, 5);
  expect(await loadDraft('/d/a.md', 'markdown', storage)).toBeNull();
  expect(await loadDraft('/e/a.md', 'markdown', storage)).toMatchObject({ content: 'edited', baseContent: 'base', revision: 3 });

  storeDraftLocal(draftRecord('text', '/d/b.txt', 'base', 'old', 1, 1), storage.local);
  storeDraftLocal(draftRecord('text', '/e/b.txt', 'base', 'newer', 9, 2), storage.local);
  await moveDrafts('/d/b.txt', '/e/b.txt', storage, 10);
  expect(await loadDraft('/e/b.txt', 'text', storage)).toMatchObject({ content: 'newer' });
  expect(await loadDraft('/d/b.txt', 'text', storage)).toBeNull();
});

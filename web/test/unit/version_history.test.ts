import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import type { FileVersionEntry, SafeWriteTextResult } from '../../src/bridge/commands/records';
import { DocumentStore } from '../../src/documents/document_store';
import type { FileKind } from '../../src/documents/file_kind';
import type { TextEncoding } from '../../src/documents/opened_document';
import { createSaveRoad, type LiveSaveRoad } from '../../src/documents/save';
import { loadDraft, type DraftStorage } from '../../src/documents/save/drafts';
import { loadBinaryDraft } from '../../src/documents/save/office_drafts';
import { VersionHistory } from '../../src/documents/version_history';
import { translate } from '../../src/i18n/translate';
import { openKeyValueDatabase } from '../../src/storage/key_value_database';
import { fakeIndexedDb } from './fake_indexed_db';
import { memoryStorage, throwingStorage } from './storage_doubles';

const written = (): SafeWriteTextResult => ({ outcome: 'written', previousFingerprint: '', nextFingerprint: null, snapshotPath: null, durabilityWarning: null });
const utf8 = (text: string) => new TextEncoder().encode(text);
const entry = (id: string, createdAtMs: number, size = 10): FileVersionEntry => ({ id, createdAtMs, size, fingerprint: `fnv1a32:${id}` });

let shell: DocumentStore;
let road: LiveSaveRoad;
let history: VersionHistory;
let drafts: DraftStorage;
let versions: Map<string, Uint8Array>;
let listed: FileVersionEntry[] | Error;
let disk: Map<string, Uint8Array>;
let writes: Array<{ path: string; data: number[]; expected: number[] }>;

function setUp(storage: DraftStorage): void {
  drafts = storage;
  shell = new DocumentStore();
  road = createSaveRoad({
    shell,
    files: {
      readTextFile: async (path) => new TextDecoder().decode(disk.get(path)),
      writeTextFile: async () => null,
      safeWriteTextFile: async () => written(),
      safeWriteBinaryFile: async (path, data, expected) => {
        writes.push({ path, data: [...data], expected: [...expected] });
        return written();
      },
      chooseSavePath: async () => null,
      copyMarkdownAsset: async () => Promise.reject(new Error("no asset folder here")),
    },
    drafts,
    t: (key) => key,
    log: () => undefined,
    recordOpened: () => undefined,
    documentIdOf: (path) => `file:${path}`,
  });
  history = new VersionHistory({
    shell,
    road,
    listFileVersions: async () => {
      if (listed instanceof Error) throw listed;
      return listed;
    },
    readFileVersion: async (_path, id) => {
      const bytes = versions.get(id);
      if (!bytes) throw new Error('VERSION_NOT_FOUND');
      return bytes;
    },
    deleteFileVersion: async (_path, id) => {
      if (!versions.delete(id)) throw new Error('VERSION_NOT_FOUND');
      return null;
    },
    readFileBytes: async (path) => disk.get(path)!,
    t: translate('en'),
  });
}

const workingDrafts = (): DraftStorage => {
  const factory = fakeIndexedDb();
  return { local: memoryStorage(), openDb: () => openKeyValueDatabase({ name: 'tiru-drafts', version: 1, store: 'drafts' }, factory) };
};

beforeEach(async () => {
  versions = new Map([
    ['old', utf8('# Old\n')],
    ['new', utf8('# Newer\n')],
    ['latin1', new Uint8Array([0x63, 0x61, 0x66, 0xe9])],
  ]);
  listed = [entry('old', 1_000, 3000), entry('new', 2_000), entry('latin1', 1_500)];
  disk = new Map([['/d/n.md', utf8('# Now\n')]]);
  writes = [];
  setUp(workingDrafts());
  await road.start();
});

afterEach(() => road.dispose());

function open(path: string, kind: FileKind, text = '', encoding: TextEncoding = 'UTF-8'): void {
  const revision = { documentId: `file:${path}`, fingerprint: 'f', generation: 1, requestId: 'open:1' };
  road.documentSwitched({ to: 'file', documentId: revision.documentId, path, kind, phase: 'clean', readOnly: encoding !== 'UTF-8' });
  shell.dispatch({ type: 'opened', document: { path, kind, content: text, revision, encoding }, texts: { editor: text, saved: text, base: text }, recoveryOffer: null });
}

const panel = () => history.state.get();

describe('the list', () => {
  test('newest first, with nothing selected', async () => {
    open('/d/n.md', 'markdown', '# Now\n');
    await history.open();
    expect(panel()).toMatchObject({ open: true, selection: null, message: null });
    expect(panel().entries.map((shown) => shown.id)).toEqual(['new', 'latin1', 'old']);
  });

  test('a list that cannot be read is empty and says why', async () => {
    open('/d/n.md', 'markdown', '# Now\n');
    listed = new Error('APP_DATA: gone');
    await history.open();
    expect(panel()).toMatchObject({ entries: [], message: 'Could not load version history：APP_DATA: gone' });
  });
});

describe('selecting and deleting', () => {
  beforeEach(async () => {
    open('/d/n.md', 'markdown', '# Now\n');
    await history.open();
  });

  test.each<[string, string, string | null, string | null]>([
    ['a text version is decoded', 'new', '# Newer\n', null],
    ['a version that is not UTF-8 is not selected', 'latin1', null, 'This version cannot be compared as text：'],
    ['a version that is gone is not selected', 'missing', null, 'This version cannot be compared as text：VERSION_NOT_FOUND'],
  ])('%s', async (_name, id, content, message) => {
    await history.select(entry(id, 0));
    expect(panel().selection?.content ?? null).toBe(content);
    if (message === null) expect(panel().message).toBeNull();
    else expect(panel().message).toContain(message);
  });

  test('deleting the selected version clears the comparison; a failed delete changes nothing', async () => {
    await history.select(entry('new', 2_000));
    await history.remove(entry('new', 2_000));
    expect(panel().selection).toBeNull();
    expect(panel().entries.map((shown) => shown.id)).toEqual(['latin1', 'old']);
    await history.remove(entry('new', 2_000));
    expect(panel().entries.map((shown) => shown.id)).toEqual(['latin1', 'old']);
  });
});

describe('restoring', () => {
  test('a Markdown version from the reading view becomes a protected draft in edit mode; the file is not written', async () => {
    open('/d/n.md', 'markdown', '# Now\n');
    await history.open();
    await history.restore(entry('old', 1_000));
    expect(shell.get()).toMatchObject({ editorText: '# Old\n', savedText: '# Now\n', baseText: '# Now\n', editing: true });
    expect(shell.get().document?.revision.generation).toBe(2);
    expect(road.state.get()).toMatchObject({ protection: 'protected', autoSaveOn: false, autoSavePhase: 'paused', save: { phase: 'draft-protected', revision: 1 } });
    await expect(loadDraft('/d/n.md', 'markdown', drafts)).resolves.toMatchObject({ baseContent: '# Now\n', content: '# Old\n', revision: 1 });
    expect(panel()).toMatchObject({ open: false, selection: null, message: null });
    expect(writes).toEqual([]);
  });

  test('a Word version becomes an Office draft over the bytes on disk, and the save writes it over them', async () => {
    disk.set('/d/r.docx', new Uint8Array([1, 1]));
    versions.set('w', new Uint8Array([7, 7, 7]));
    open('/d/r.docx', 'docx');
    await history.restore(entry('w', 3_000));
    expect(shell.get()).toMatchObject({ officeEditing: true, officeChanged: true, officeSourceBytes: new Uint8Array([7, 7, 7]) });
    await expect(loadBinaryDraft('/d/r.docx', 'docx', drafts)).resolves.toMatchObject({ baseBytes: new Uint8Array([1, 1]), contentBytes: new Uint8Array([7, 7, 7]) });
    expect(road.state.get().protection).toBe('protected');
    await expect(road.save()).resolves.toBe(true);
    expect(writes).toEqual([{ path: '/d/r.docx', data: [7, 7, 7], expected: [1, 1] }]);
  });

  test('HTML source restores into the source text', async () => {
    open('/d/p.html', 'html');
    shell.dispatch({ type: 'html-source-entered', source: '<p>now</p>', changed: false, baseText: '<p>now</p>', recoveryOffer: null });
    versions.set('h', utf8('<p>then</p>'));
    await history.restore(entry('h', 1));
    expect(shell.get()).toMatchObject({ htmlSource: '<p>then</p>', htmlSourceChanged: true });
  });

  test.each<[string, () => void, string | null]>([
    ['a PDF cannot be restored', () => open('/d/a.pdf', 'pdf'), 'This format cannot be restored as an editable draft.'],
    ['rendered HTML cannot be restored', () => open('/d/p.html', 'html'), 'This format cannot be restored as an editable draft.'],
    ['a file that is not UTF-8: nothing happens', () => open('/d/n.md', 'markdown', '# Now\n', 'GB18030'), null],
  ])('%s', async (_name, openIt, message) => {
    openIt();
    const before = shell.get();
    await history.restore(entry('old', 1_000));
    expect(panel().message).toBe(message);
    expect(shell.get()).toBe(before);
  });

  test('a draft that cannot be protected leaves the document as it was', async () => {
    road.dispose();
    setUp({ local: throwingStorage(), openDb: () => openKeyValueDatabase({ name: 'tiru-drafts', version: 1, store: 'drafts' }, fakeIndexedDb({ openFails: true })) });
    await road.start();
    open('/d/n.md', 'markdown', '# Now\n');
    await history.restore(entry('old', 1_000));
    expect(panel().message).toBe('The restored draft could not be protected.');
    expect(shell.get()).toMatchObject({ editorText: '# Now\n', editing: false });
  });
});

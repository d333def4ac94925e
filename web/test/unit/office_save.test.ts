import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { SafeWriteTextResult } from '../../src/bridge/commands/records';
import { DocumentStore } from '../../src/documents/document_store';
import { OfficeEditorSlot, WorkbookWriteRefusal, type OfficeCommit, type PackageEditor, type WorkbookEditor } from '../../src/documents/office_edits';
import { createSaveRoad, type LiveSaveRoad } from '../../src/documents/save';
import type { DraftStorage } from '../../src/documents/save/drafts';
import { binaryDraftRecord, loadBinaryDraft, storeBinaryDraft, type OfficeDraftKind } from '../../src/documents/save/office_drafts';
import { openKeyValueDatabase } from '../../src/storage/key_value_database';
import { NOT_A_PACKAGE } from '../../src/workers/office_zip_guard';
import { fakeIndexedDb } from './fake_indexed_db';
import { memoryStorage } from './storage_doubles';

const bytes = (...values: number[]) => new Uint8Array(values);
const answer = (outcome: 'written' | 'conflict'): SafeWriteTextResult => ({
  outcome,
  previousFingerprint: '',
  nextFingerprint: null,
  snapshotPath: null,
  durabilityWarning: null,
});

let shell: DocumentStore;
let road: LiveSaveRoad;
let office: OfficeEditorSlot;
let drafts: DraftStorage;
let writes: Array<{ path: string; data: number[]; expected: number[]; busy: boolean }>;
let writeAnswer: () => Promise<SafeWriteTextResult>;
let logged: unknown[][];
let reported: string[];

beforeEach(async () => {
  writes = [];
  logged = [];
  reported = [];
  writeAnswer = async () => answer('written');
  shell = new DocumentStore();
  office = new OfficeEditorSlot();
  const factory = fakeIndexedDb();
  drafts = { local: memoryStorage(), openDb: () => openKeyValueDatabase({ name: 'tiru-drafts', version: 1, store: 'drafts' }, factory) };
  road = createSaveRoad({
    shell,
    office,
    files: {
      readTextFile: async () => '',
      writeTextFile: async () => null,
      safeWriteTextFile: async () => answer('written'),
      safeWriteBinaryFile: async (path, data, expected) => {
        writes.push({ path, data: [...data], expected: [...expected], busy: road.state.get().busy });
        return writeAnswer();
      },
      chooseSavePath: async () => null,
      copyMarkdownAsset: async () => Promise.reject(new Error("no asset folder here")),
    },
    drafts,
    t: (key) => `${key}{n}`,
    log: (...values) => void logged.push(values),
    recordOpened: () => undefined,
    documentIdOf: (path) => `file:${path}`,
    edited: (kind) => void reported.push(kind),
  });
  await road.start();
});

afterEach(() => road.dispose());

const PATHS: Record<OfficeDraftKind, string> = { docx: '/d/report.docx', pptx: '/d/deck.pptx', sheet: '/d/book.xlsx' };

// Opens the kind's file in edit mode, from a restored draft when one is stored.
async function open(kind: OfficeDraftKind, { edited = true } = {}): Promise<void> {
  const path = PATHS[kind];
  const draft = await road.loadOfficeDraft(path, kind);
  const revision = { documentId: `file:${path}`, fingerprint: 'f', generation: 1, requestId: 'open:1' };
  shell.dispatch({ type: 'view-settings-taken', zoom: 1, htmlEditing: false, officeEditing: true, reactSourceMode: false });
  road.documentSwitched({ to: 'file', documentId: revision.documentId, path, kind, phase: draft ? 'draft-protected' : 'clean', readOnly: false });
  shell.dispatch({ type: 'opened', document: { path, kind, content: '', revision }, texts: { editor: '', saved: '', base: '' }, recoveryOffer: null, officeDraft: draft });
  if (edited) shell.dispatch({ type: 'view-changed' });
}

// A Word or PowerPoint view whose commit answers `commit`, confirming only that commit's bytes.
function packageView(commit: OfficeCommit | null): PackageEditor & { accepted: Uint8Array[] } {
  const accepted: Uint8Array[] = [];
  return {
    accepted,
    commitEdits: vi.fn(async () => commit),
    acceptSavedBytes: (saved) => {
      accepted.push(saved);
      return saved === commit?.bytes;
    },
  };
}

const commit = (failed = 0): OfficeCommit => ({ bytes: bytes(2, 2), baseBytes: bytes(1, 1), applied: failed ? 0 : 1, failed });
const notice = () => road.state.get().notice;
const phase = () => road.state.get().save.phase;

describe('saving a Word document', () => {
  test('the commit is written over its base bytes and becomes the new baseline', async () => {
    await open('docx');
    const view = packageView(commit());
    office.current = view;
    await expect(road.save()).resolves.toBe(true);
    expect(view.commitEdits).toHaveBeenCalledWith(false);
    expect(writes).toEqual([{ path: '/d/report.docx', data: [2, 2], expected: [1, 1], busy: true }]);
    expect(view.accepted).toHaveLength(1);
    expect({ phase: phase(), notice: notice(), busy: road.state.get().busy, changed: shell.get().officeChanged }).toEqual({
      phase: 'saved',
      notice: null,
      busy: false,
      changed: false,
    });
  });

  test.each<[string, () => Promise<SafeWriteTextResult>, Partial<OfficeCommit> | null, string]>([
    ['edits that could not be placed: nothing written', async () => answer('written'), { failed: 2 }, 'saveUnsafeText2'],
    ['another program changed the file', async () => answer('conflict'), {}, 'officeSaveConflict{n}'],
    ['the file was removed', async () => Promise.reject(new Error('SOURCE_READ: gone')), {}, 'saveStateFailed{n}：SOURCE_READ: gone'],
  ])('%s: the save fails, the edits stay', async (_name, write, change, text) => {
    await open('docx');
    writeAnswer = write;
    const view = packageView(change && { ...commit(), ...change });
    office.current = view;
    await expect(road.save()).resolves.toBe(false);
    expect(view.accepted).toEqual([]);
    expect({ notice: notice(), phase: phase(), busy: road.state.get().busy, changed: shell.get().officeChanged }).toEqual({
      notice: text,
      phase: 'failed',
      busy: false,
      changed: true,
    });
    if (change?.failed) expect(writes).toEqual([]);
  });

  test('a view that does not confirm the written bytes fails the save after the write', async () => {
    await open('docx');
    office.current = { commitEdits: async () => commit(), acceptSavedBytes: () => false };
    await expect(road.save()).resolves.toBe(false);
    expect(writes).toHaveLength(1);
    expect(notice()).toBe('saveStateFailed{n}：saveWordBaselineFailed{n}');
  });

  // The test lookup marks every text it gives with "{n}": the reader's key arrives looked up.
  test('a package the reader cannot open fails the save with its text in the interface language', async () => {
    await open('docx');
    office.current = { commitEdits: async () => Promise.reject(new Error(NOT_A_PACKAGE)), acceptSavedBytes: () => false };
    await expect(road.save()).resolves.toBe(false);
    expect(writes).toEqual([]);
    expect({ notice: notice(), phase: phase() }).toEqual({ notice: 'saveStateFailed{n}：officePackageDamaged{n}', phase: 'failed' });
  });

  test('nothing changed and no draft: nothing written, the phase returns, the edited flag clears', async () => {
    await open('docx');
    office.current = packageView(null);
    const before = phase();
    await expect(road.save()).resolves.toBe(false);
    expect(writes).toEqual([]);
    expect(phase()).toBe(before);
    expect(shell.get().officeChanged).toBe(false);
  });

  test('an edit made while writing keeps the document edited', async () => {
    await open('docx');
    office.current = packageView(commit());
    writeAnswer = async () => {
      shell.dispatch({ type: 'view-changed' });
      return answer('written');
    };
    await expect(road.save()).resolves.toBe(true);
    expect({ phase: phase(), changed: shell.get().officeChanged }).toEqual({ phase: 'modified', changed: true });
  });

  test('Office documents outside edit mode are not saved', async () => {
    await open('docx');
    shell.dispatch({ type: 'edit-toggled' });
    office.current = packageView(commit());
    await expect(road.save()).resolves.toBe(false);
    expect(writes).toEqual([]);
  });
});

describe('restored Office drafts', () => {
  beforeEach(async () => {
    await storeBinaryDraft(binaryDraftRecord('docx', PATHS.docx, bytes(1, 1), bytes(5, 5), 1, 1), drafts);
  });

  test('opening shows the draft in edit mode as an unsaved, protected edit', async () => {
    await open('docx', { edited: false });
    expect(shell.get()).toMatchObject({ officeSourceBytes: bytes(5, 5), officeChanged: true, officeEditing: true });
    expect(road.state.get()).toMatchObject({ protection: 'protected', save: { phase: 'modified' } });
  });

  test('a draft alone is written as it is, over its base, with no confirmation, then deleted', async () => {
    await open('docx', { edited: false });
    const view = packageView(null);
    office.current = view;
    await expect(road.save()).resolves.toBe(true);
    expect(writes).toEqual([{ path: PATHS.docx, data: [5, 5], expected: [1, 1], busy: true }]);
    expect(view.accepted).toEqual([]);
    await expect(loadBinaryDraft(PATHS.docx, 'docx', drafts)).resolves.toBeNull();
    expect(shell.get()).toMatchObject({ officeDraft: null, officeSourceBytes: bytes(5, 5), officeChanged: false });
    expect(road.state.get().protection).toBe('idle');
  });

  test('edits on top of a draft: the view commit goes over the draft base', async () => {
    await open('docx', { edited: false });
    office.current = packageView({ bytes: bytes(6), baseBytes: bytes(5, 5), applied: 1, failed: 0 });
    await expect(road.save()).resolves.toBe(true);
    expect(writes).toEqual([{ path: PATHS.docx, data: [6], expected: [1, 1], busy: true }]);
  });

  test('a failed save keeps the draft', async () => {
    await open('docx', { edited: false });
    writeAnswer = async () => answer('conflict');
    await expect(road.save()).resolves.toBe(false);
    await expect(loadBinaryDraft(PATHS.docx, 'docx', drafts)).resolves.not.toBeNull();
    expect(shell.get().officeDraft).not.toBeNull();
  });
});

describe('PowerPoint and sheet saves', () => {
  test('PowerPoint edits without a safe place: the rest is written, the save counts as not done', async () => {
    await open('pptx');
    const view = packageView({ ...commit(), applied: 2, failed: 1 });
    office.current = view;
    await expect(road.save()).resolves.toBe(false);
    expect(writes).toHaveLength(1);
    expect(view.accepted).toHaveLength(1);
    expect(notice()).toBe('savePartialText1');
  });

  const workbook = (written: Uint8Array | null, original: Uint8Array | null): WorkbookEditor & { asked: unknown[][] } => {
    const asked: unknown[][] = [];
    return {
      asked,
      getXlsxBytes: async (...args) => {
        asked.push(args);
        return written;
      },
      getOriginalBytes: () => original,
      acceptSavedBytes: (saved) => saved === written,
    };
  };

  test('the workbook is written over its original bytes', async () => {
    await open('sheet');
    const view = workbook(bytes(8), bytes(7));
    office.current = view;
    await expect(road.save()).resolves.toBe(true);
    expect(view.asked).toEqual([['xlsx', false]]);
    expect(writes).toEqual([{ path: PATHS.sheet, data: [8], expected: [7], busy: true }]);
  });

  test.each<[string, Uint8Array | null, Uint8Array | null, () => Promise<SafeWriteTextResult>, string]>([
    ['no workbook bytes', null, bytes(7), async () => answer('written'), 'saveSheetDataMissing{n}'],
    ['no original bytes', bytes(8), null, async () => answer('written'), 'saveSheetDataMissing{n}'],
    ['another program changed the workbook', bytes(8), bytes(7), async () => answer('conflict'), 'sheetSaveConflict{n}'],
  ])('%s: the save fails with its text', async (_name, written, original, write, text) => {
    await open('sheet');
    writeAnswer = write;
    office.current = workbook(written, original);
    await expect(road.save()).resolves.toBe(false);
    expect({ notice: notice(), phase: phase() }).toEqual({ notice: text, phase: 'failed' });
  });

  test('a workbook the view refuses to write in place: its text as it stands, nothing written', async () => {
    await open('sheet');
    office.current = {
      getXlsxBytes: async () => {
        throw new WorkbookWriteRefusal('The cell edits could not be written back (reason)');
      },
      getOriginalBytes: () => bytes(7),
      acceptSavedBytes: () => false,
    };
    await expect(road.save()).resolves.toBe(false);
    expect(writes).toEqual([]);
    expect({ notice: notice(), phase: phase() }).toEqual({ notice: 'The cell edits could not be written back (reason)', phase: 'failed' });
  });
});

describe('the edit statistics event', () => {
  test.each<[string, OfficeDraftKind, () => PackageEditor | WorkbookEditor, () => Promise<SafeWriteTextResult>, string[]]>([
    ['a Word save that wrote every edit', 'docx', () => packageView(commit()), async () => answer('written'), ['docx']],
    ['a workbook save', 'sheet', () => ({ getXlsxBytes: async () => bytes(8), getOriginalBytes: () => bytes(7), acceptSavedBytes: () => true }), async () => answer('written'), ['sheet']],
    ['a PowerPoint save that left an edit out', 'pptx', () => packageView({ ...commit(), failed: 1 }), async () => answer('written'), []],
    ['a save stopped by a conflict', 'docx', () => packageView(commit()), async () => answer('conflict'), []],
    ['nothing to save', 'docx', () => packageView(null), async () => answer('written'), []],
  ])('%s', async (_name, kind, view, write, expected) => {
    await open(kind);
    office.current = view();
    writeAnswer = write;
    await road.save();
    expect(reported).toEqual(expected);
  });
});

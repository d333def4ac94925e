import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import type { SafeWriteTextResult } from '../../src/bridge/commands/records';
import { textFingerprint } from '../../src/bridge/fingerprints';
import { DocumentStore } from '../../src/documents/document_store';
import { createSaveRoad, type LiveSaveRoad } from '../../src/documents/save';
import { PendingEditorText, TEXT_SETTLE_MS } from '../../src/documents/pending_text';
import { DRAFT_DEBOUNCE_MS } from '../../src/documents/save/draft_flush';
import { memoryStorage } from './storage_doubles';

const written = (): SafeWriteTextResult => ({ outcome: 'written', previousFingerprint: '', nextFingerprint: '', snapshotPath: null, durabilityWarning: null });

let shell: DocumentStore;
let local: ReturnType<typeof memoryStorage>;
let pendingText: PendingEditorText;
let road: LiveSaveRoad;
let disk: string;
let writes: Array<{ content: string; expected: string }>;
let answer: () => SafeWriteTextResult;

beforeEach(async () => {
  vi.useFakeTimers({ now: 0 });
  disk = 'a';
  writes = [];
  answer = written;
  shell = new DocumentStore();
  local = memoryStorage();
  pendingText = new PendingEditorText(shell);
  road = createSaveRoad({
    shell,
    pendingText,
    files: {
      readTextFile: async () => disk,
      writeTextFile: async () => null,
      safeWriteTextFile: async (_path, content, expected) => {
        writes.push({ content, expected });
        return answer();
      },
      safeWriteBinaryFile: async () => Promise.reject(new Error('no Office files here')),
      chooseSavePath: async () => null,
      copyMarkdownAsset: async () => Promise.reject(new Error("no asset folder here")),
    },
    drafts: { local, openDb: async () => null },
    t: (key) => key,
    log: () => undefined,
    recordOpened: () => undefined,
    documentIdOf: (path) => `file:${path}`,
  });
  await road.start();
  const revision = { documentId: 'file:/a.md', fingerprint: textFingerprint('a'), generation: 1, requestId: 'open:1' };
  shell.dispatch({
    type: 'opened',
    document: { path: '/a.md', kind: 'markdown', content: 'a', revision, encoding: 'UTF-8' },
    texts: { editor: 'a', saved: 'a', base: 'a' },
    recoveryOffer: null,
  });
  road.documentSwitched({ to: 'file', documentId: 'file:/a.md', path: '/a.md', kind: 'markdown', phase: 'clean', readOnly: false });
  road.setAutoSave(true);
});

afterEach(() => {
  road.dispose();
  vi.useRealTimers();
});

function type(text: string): void {
  shell.dispatch({ type: 'edited', text });
}

test('auto-save writes 1,500 ms after the last edit, against the text last read from disk', async () => {
  type('ab');
  await vi.advanceTimersByTimeAsync(1_000);
  type('abc');
  await vi.advanceTimersByTimeAsync(1_499);
  expect(writes).toEqual([]);
  await vi.advanceTimersByTimeAsync(1);
  expect(writes).toEqual([{ content: 'abc', expected: 'a' }]);
  expect(road.state.get().autoSavePhase).toBe('saved');
  expect(road.state.get().save.phase).toBe('saved');
  expect(shell.get()).toMatchObject({ savedText: 'abc', baseText: 'abc', autoSavedRevision: 2 });
  expect(shell.get().document!.revision.fingerprint).toBe(textFingerprint('abc'));

  type('abcd');
  await vi.advanceTimersByTimeAsync(1_500);
  expect(writes.at(-1)).toEqual({ content: 'abcd', expected: 'abc' });
});

test('a conflict answered by the native side pauses auto-save until it is resolved', async () => {
  disk = 'changed elsewhere';
  answer = () => ({ ...written(), outcome: 'conflict' });
  type('ab');
  await vi.advanceTimersByTimeAsync(1_500);
  expect(road.state.get().conflict).toMatchObject({ observedContent: 'changed elsewhere', keptLocal: false });
  expect(road.state.get().autoSavePhase).toBe('paused');

  type('abc');
  await vi.advanceTimersByTimeAsync(10_000);
  expect(writes).toHaveLength(1);
  expect(shell.get().editorText).toBe('abc');
});

test('switched off: nothing is written', async () => {
  road.setAutoSave(false);
  type('ab');
  await vi.advanceTimersByTimeAsync(10_000);
  expect(writes).toEqual([]);
  expect(road.state.get().autoSavePhase).toBe('off');
});

const storedDrafts = () => [...local.values.keys()].filter((key) => key.includes(encodeURIComponent('/a.md')));

test('edits undone back to the file text delete their draft and leave the document clean', async () => {
  road.setAutoSave(false);
  type('ab');
  await vi.advanceTimersByTimeAsync(DRAFT_DEBOUNCE_MS);
  expect(road.state.get().save.phase).toBe('draft-protected');
  expect(storedDrafts()).not.toEqual([]);

  type('a');
  await vi.advanceTimersByTimeAsync(DRAFT_DEBOUNCE_MS);
  expect(storedDrafts()).toEqual([]);
  expect(road.state.get().save.phase).toBe('clean');
});

test('a signalled edit is handed over when typing pauses, and auto-save waits for it', async () => {
  let editorText = 'a';
  const edit = (text: string) => {
    editorText = text;
    pendingText.signal(() => editorText);
  };
  edit('ab');
  edit('abc');
  expect(shell.get()).toMatchObject({ editorText: 'a', textPending: true });
  expect(road.state.get().save.phase).toBe('modified');
  await vi.advanceTimersByTimeAsync(TEXT_SETTLE_MS);
  expect(shell.get()).toMatchObject({ editorText: 'abc', textPending: false });
  await vi.advanceTimersByTimeAsync(1_500);
  expect(writes).toEqual([{ content: 'abc', expected: 'a' }]);
});

test('a save takes the text the editor has not handed over yet', async () => {
  road.setAutoSave(false);
  pendingText.signal(() => 'a and more');
  await expect(road.save()).resolves.toBe(true);
  expect(writes).toEqual([{ content: 'a and more', expected: 'a' }]);
});

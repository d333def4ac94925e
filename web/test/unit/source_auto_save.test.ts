import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import type { SafeWriteTextResult } from '../../src/bridge/commands/records';
import { textFingerprint } from '../../src/documents/fingerprints';
import { createSaveRoad, type LiveSaveRoad } from '../../src/documents/save_road_service';
import { initialShellState, type ShellState } from '../../src/documents/shell_state';
import { Store } from '../../src/documents/store';
import { memoryStorage } from './storage_doubles';

const written = (): SafeWriteTextResult => ({ outcome: 'written', previousFingerprint: '', nextFingerprint: '', snapshotPath: null, durabilityWarning: null });

let shell: Store<ShellState>;
let road: LiveSaveRoad;
let disk: string;
let writes: Array<{ content: string; expected: string }>;
let answer: () => SafeWriteTextResult;

beforeEach(async () => {
  vi.useFakeTimers({ now: 0 });
  disk = 'a';
  writes = [];
  answer = written;
  shell = new Store(initialShellState());
  road = createSaveRoad({
    shell,
    files: {
      readTextFile: async () => disk,
      writeTextFile: async () => null,
      safeWriteTextFile: async (_path, content, expected) => {
        writes.push({ content, expected });
        return answer();
      },
      chooseSavePath: async () => null,
    },
    drafts: { local: memoryStorage(), openDb: async () => null },
    t: (key) => key,
    log: () => undefined,
    recordOpened: () => undefined,
    documentIdOf: (path) => `file:${path}`,
  });
  await road.start();
  const revision = { documentId: 'file:/a.md', fingerprint: textFingerprint('a'), generation: 1, requestId: 'open:1' };
  shell.update({ document: { path: '/a.md', kind: 'markdown', content: 'a', revision, encoding: 'UTF-8' }, editorText: 'a', savedText: 'a', baseText: 'a' });
  road.documentSwitched({ to: 'file', documentId: 'file:/a.md', path: '/a.md', kind: 'markdown', phase: 'clean', readOnly: false });
  road.setAutoSave(true);
});

afterEach(() => {
  road.dispose();
  vi.useRealTimers();
});

function type(text: string): void {
  shell.update({ editorText: text });
  road.edited();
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

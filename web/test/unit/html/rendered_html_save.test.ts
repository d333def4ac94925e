import { beforeEach, expect, it } from 'vitest';
import type { SafeWriteTextResult } from '../../../src/bridge/commands/records';
import { textFingerprint } from '../../../src/bridge/fingerprints';
import { DocumentStore } from '../../../src/documents/document_store';
import { RenderedHtmlSlot } from '../../../src/documents/rendered_html';
import { createSaveRoad, type LiveSaveRoad } from '../../../src/documents/save';
import { memoryStorage } from '../storage_doubles';

const BASE = '<!doctype html>\n<p>read at open</p>';
const result = (outcome: 'written' | 'conflict'): SafeWriteTextResult => ({
  outcome,
  previousFingerprint: '',
  nextFingerprint: null,
  snapshotPath: null,
  durabilityWarning: null,
});

let shell: DocumentStore;
let road: LiveSaveRoad;
let writes: Array<{ content: string; expected: string }>;
let outcome: 'written' | 'conflict';
let shown: string;
let savedByView: string[];

beforeEach(async () => {
  writes = [];
  outcome = 'written';
  savedByView = [];
  shell = new DocumentStore();
  const renderedHtml = new RenderedHtmlSlot();
  renderedHtml.current = { getHtml: () => shown, saved: (content) => void savedByView.push(content) };
  road = createSaveRoad({
    shell,
    renderedHtml,
    files: {
      readTextFile: async () => BASE,
      writeTextFile: async () => null,
      safeWriteTextFile: async (_path, content, expected) => {
        writes.push({ content, expected });
        return result(outcome);
      },
      safeWriteBinaryFile: async () => Promise.reject(new Error('no Office files here')),
      chooseSavePath: async () => null,
    },
    drafts: { local: memoryStorage(), openDb: async () => null },
    t: (key) => key,
    log: () => undefined,
    recordOpened: () => undefined,
    documentIdOf: (path) => `file:${path}`,
  });
  await road.start();
  const revision = { documentId: 'file:/page.html', fingerprint: textFingerprint(BASE), generation: 1, requestId: 'open:1' };
  shell.dispatch({
    type: 'opened',
    document: { path: '/page.html', kind: 'html', content: '', revision },
    texts: { editor: '', saved: '', base: BASE },
    recoveryOffer: null,
  });
  shell.dispatch({ type: 'view-changed' });
});

it('writes the edited document over the text read at open, which the written text then replaces', async () => {
  shown = '<!doctype html>\n<p>edited</p>';
  await expect(road.save()).resolves.toBe(true);
  expect(writes).toEqual([{ content: shown, expected: BASE }]);
  expect(savedByView).toEqual([shown]);
  expect(shell.get()).toMatchObject({ htmlChanged: false, baseText: shown });
});

it('writes nothing when the document is back to the text on disk', async () => {
  shown = BASE;
  await expect(road.save()).resolves.toBe(true);
  expect(writes).toEqual([]);
  expect(shell.get().htmlChanged).toBe(false);
});

it('keeps the edits and says why when another program changed the file', async () => {
  shown = '<p>mine</p>';
  outcome = 'conflict';
  await expect(road.save()).resolves.toBe(false);
  expect(road.state.get().notice).toBe('htmlSaveConflict');
  expect(savedByView).toEqual([]);
  expect(shell.get()).toMatchObject({ htmlChanged: true, baseText: BASE });
});

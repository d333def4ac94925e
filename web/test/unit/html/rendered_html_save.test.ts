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
let textWrites: Array<[string, string]>;
let reported: string[];

beforeEach(async () => {
  writes = [];
  outcome = 'written';
  savedByView = [];
  textWrites = [];
  reported = [];
  shell = new DocumentStore();
  const renderedHtml = new RenderedHtmlSlot();
  renderedHtml.current = { getHtml: () => shown, saved: (content) => void savedByView.push(content) };
  road = createSaveRoad({
    shell,
    renderedHtml,
    files: {
      readTextFile: async () => BASE,
      writeTextFile: async (path, content) => void textWrites.push([path, content]),
      safeWriteTextFile: async (_path, content, expected) => {
        writes.push({ content, expected });
        return result(outcome);
      },
      safeWriteBinaryFile: async () => Promise.reject(new Error('no Office files here')),
      chooseSavePath: async () => null,
      copyMarkdownAsset: async () => Promise.reject(new Error("no asset folder here")),
    },
    drafts: { local: memoryStorage(), openDb: async () => null },
    t: (key) => key,
    log: () => undefined,
    recordOpened: () => undefined,
    documentIdOf: (path) => `file:${path}`,
    edited: (kind) => void reported.push(kind),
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

it('a save that wrote the edits reports an HTML edit; one that wrote nothing does not', async () => {
  shown = '<p>edited</p>';
  await road.save();
  shell.dispatch({ type: 'view-changed' });
  outcome = 'conflict';
  shown = '<p>again</p>';
  await road.save();
  expect(reported).toEqual(['html']);
});

it('saved as another HTML file: that file is the open document, with nothing left to save', async () => {
  shown = '<p>edited</p>';
  await expect(road.saveHtmlToPath('/copy.html', shown)).resolves.toBe(true);
  expect(textWrites).toEqual([['/copy.html', shown]]);
  expect(writes).toEqual([]);
  expect(savedByView).toEqual([shown]);
  expect(shell.get()).toMatchObject({ htmlChanged: false, baseText: shown, document: { path: '/copy.html', revision: { documentId: 'file:/copy.html', fingerprint: textFingerprint(shown) } } });
  expect(road.state.get().save).toMatchObject({ documentId: 'file:/copy.html', phase: 'saved' });
});

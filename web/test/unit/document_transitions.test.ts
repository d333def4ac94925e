import { describe, expect, test } from 'vitest';
import { reduceDocument, type DocumentEvent } from '../../src/documents/document_transitions';
import type { OpenedDocument } from '../../src/documents/opened_document';
import { initialShellState, type ShellState } from '../../src/documents/shell_state';

const revision = { documentId: 'file:/docs/a.md', fingerprint: 'fp:a', generation: 2, requestId: 'open:1' };
const markdown: OpenedDocument = { path: '/docs/a.md', kind: 'markdown', content: 'a', revision, encoding: 'UTF-8' };
const html: OpenedDocument = { path: '/docs/p.html', kind: 'html', content: '', revision: { ...revision, documentId: 'file:/docs/p.html' } };
const open = (patch: Partial<ShellState> = {}): ShellState => ({
  ...initialShellState(),
  document: markdown,
  editorText: 'a',
  savedText: 'a',
  baseText: 'a',
  ...patch,
});

describe('document transitions', () => {
  test.each<[string, ShellState, DocumentEvent, Partial<ShellState>]>([
    [
      'opened: texts, offer and message slot',
      { ...initialShellState(), message: 'old failure', messagePath: '/x', opening: '/docs/a.md', officeChanged: true, editing: true },
      { type: 'opened', document: markdown, texts: { editor: 'draft', saved: 'base', base: 'base' }, recoveryOffer: { draftContent: 'draft', fileText: 'a' } },
      { document: markdown, editorText: 'draft', savedText: 'base', message: null, messagePath: null, opening: null, officeChanged: false, editing: true },
    ],
    ['opened read-only leaves edit mode', open({ editing: true }), { type: 'opened', document: markdown, texts: { editor: 'a', saved: 'a', base: 'a' }, recoveryOffer: null, editing: false }, { editing: false }],
    ['a failed open names its file and ends the loading state', open({ opening: '/docs/b.md' }), { type: 'failed', path: '/docs/b.md', text: 'no access' }, { message: 'no access', messagePath: '/docs/b.md', opening: null, document: markdown }],
    ['an edit clears the auto-saved mark and the pending text', open({ autoSavedRevision: 3, textPending: true }), { type: 'edited', text: 'ab' }, { editorText: 'ab', autoSavedRevision: null, textPending: false }],
    ['a signalled edit keeps the text until it is handed over', open({ autoSavedRevision: 3 }), { type: 'edit-signalled' }, { editorText: 'a', textPending: true, autoSavedRevision: null }],
    ['saved moves the saved text and the fingerprint', open({ editorText: 'ab' }), { type: 'saved', kind: 'markdown', content: 'ab', fingerprint: 'fp:ab' }, { savedText: 'ab', baseText: 'ab', document: { ...markdown, revision: { ...revision, fingerprint: 'fp:ab' } } }],
    ['saved HTML source of the text on screen is no longer changed', open({ document: html, htmlSource: 's', htmlSourceChanged: true }), { type: 'saved', kind: 'html-source', content: 's', fingerprint: 'fp:s' }, { htmlSourceChanged: false, baseText: 's', savedText: 'a' }],
    [
      'disk loaded: the disk text everywhere and a new generation',
      open({ editorText: 'mine', message: 'x' }),
      { type: 'disk-loaded', kind: 'markdown', text: 'disk', fingerprint: 'fp:disk', requestId: 'conflict-load:1' },
      { editorText: 'disk', savedText: 'disk', baseText: 'disk', message: null, document: { ...markdown, revision: { ...revision, fingerprint: 'fp:disk', generation: 3, requestId: 'conflict-load:1' } } },
    ],
    ['recovery kept into HTML source', open({ document: html, recoveryOffer: { draftContent: 'd', fileText: 'f' } }), { type: 'recovery-kept' }, { recoveryOffer: null, htmlSource: 'd', htmlSourceChanged: true }],
    [
      'recovery discarded shows the file text',
      open({ editorText: 'draft', savedText: 'base', recoveryOffer: { draftContent: 'draft', fileText: 'f' } }),
      { type: 'recovery-discarded', text: 'f', fingerprint: 'fp:f' },
      { editorText: 'f', savedText: 'f', baseText: 'f', recoveryOffer: null, document: { ...markdown, revision: { ...revision, fingerprint: 'fp:f', generation: 3, requestId: 'draft-discard:/docs/a.md' } } },
    ],
    ['leaving changed HTML source hands it back', open({ document: html, htmlSource: 's', htmlSourceChanged: true, htmlHandBacks: 1 }), { type: 'html-source-left' }, { htmlSource: null, htmlSourceOverride: 's', htmlHandBacks: 2 }],
    ['leaving unchanged HTML source hands nothing back', open({ document: html, htmlSource: 's' }), { type: 'html-source-left' }, { htmlSource: null, htmlSourceOverride: null, htmlHandBacks: 0 }],
    ['zoom steps by the kind', open({ zoom: 1.5, document: html }), { type: 'zoom-stepped', delta: 0.1 }, { zoom: 1.5 }],
    ['typing on the home screen starts a document with the text', initialShellState(), { type: 'new-document-started', text: 'x' }, { started: true, editorText: 'x' }],
    ['no new document over an open one', open(), { type: 'new-document-started', text: 'x' }, { started: false, editorText: 'a' }],
    [
      'reset keeps modes, zoom and the decision',
      open({ editing: true, zoom: 2, decision: 'close', htmlHandBacks: 4, message: 'm', opening: '/b', recoveryOffer: { draftContent: 'd', fileText: 'f' } }),
      { type: 'reset' },
      { document: null, editorText: '', savedText: '', message: null, opening: null, recoveryOffer: null, editing: true, zoom: 2, decision: 'close', htmlHandBacks: 4 },
    ],
  ])('%s', (_name, state, event, expected) => {
    expect(reduceDocument(state, event)).toMatchObject(expected);
  });

  test.each<DocumentEvent>([{ type: 'open-settled' }, { type: 'message-cleared' }, { type: 'decision-hidden' }, { type: 'component-failed' }])(
    '%o changes nothing when there is nothing to change',
    (event) => {
      const state = open();
      expect(reduceDocument(state, event)).toBe(state);
    },
  );
});

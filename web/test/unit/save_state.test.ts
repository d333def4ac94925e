import { describe, expect, test } from 'vitest';
import { badgeState, newSaveState, reduceSaveState, type DocumentSaveState, type SaveStateEvent } from '../../src/documents/save/save_state';

const doc = 'file:/docs/a.md';
const at = (patch: Partial<DocumentSaveState>): DocumentSaveState => ({ ...newSaveState(doc), ...patch });

describe('save state reducer', () => {
  test.each<[string, DocumentSaveState, SaveStateEvent, Partial<DocumentSaveState>]>([
    ['edit marks modified and counts', at({}), { type: 'edit', documentId: doc }, { phase: 'modified', revision: 1 }],
    ['an edit back to the file text is clean again', at({ phase: 'draft-protected', revision: 2 }), { type: 'edits-undone', documentId: doc }, { phase: 'clean', revision: 3 }],
    ['edit keeps failed', at({ phase: 'failed', revision: 2 }), { type: 'edit', documentId: doc }, { phase: 'failed', revision: 3 }],
    ['draft of the current revision protects', at({ phase: 'modified', revision: 5 }), { type: 'draft-protected', documentId: doc, revision: 5 }, { phase: 'draft-protected' }],
    ['draft of an older revision is ignored', at({ phase: 'modified', revision: 5 }), { type: 'draft-protected', documentId: doc, revision: 4 }, { phase: 'modified' }],
    ['an event for another document is ignored', at({ phase: 'modified', revision: 1 }), { type: 'edit', documentId: 'file:/b.md' }, { phase: 'modified', revision: 1 }],
    ['save start remembers the revision', at({ phase: 'draft-protected', revision: 3 }), { type: 'save-start', documentId: doc, operationId: 7 }, { phase: 'saving', operationId: 7, savingRevision: 3 }],
    ['save success without edits: saved', at({ phase: 'saving', revision: 3, operationId: 7, savingRevision: 3 }), { type: 'save-success', documentId: doc, operationId: 7 }, { phase: 'saved', operationId: null }],
    ['edit during the save: modified', at({ phase: 'modified', revision: 4, operationId: 7, savingRevision: 3 }), { type: 'save-success', documentId: doc, operationId: 7 }, { phase: 'modified', operationId: null }],
    ['success of another operation is ignored', at({ phase: 'saving', revision: 3, operationId: 8, savingRevision: 3 }), { type: 'save-success', documentId: doc, operationId: 7 }, { phase: 'saving', operationId: 8 }],
    ['a first save moves to the file', at({ documentId: 'new:x', phase: 'saving', operationId: 1, savingRevision: 0 }), { type: 'save-success', documentId: 'new:x', operationId: 1, savedDocumentId: doc }, { documentId: doc, phase: 'saved' }],
    ['failure', at({ phase: 'saving', operationId: 2, savingRevision: 0 }), { type: 'save-failure', documentId: doc, operationId: 2 }, { phase: 'failed', operationId: null }],
    ['cancel returns to the given phase', at({ phase: 'saving', operationId: 2, savingRevision: 0 }), { type: 'save-cancel', documentId: doc, operationId: 2, phase: 'modified' }, { phase: 'modified' }],
    ['auto-save of the current revision', at({ phase: 'failed', revision: 2 }), { type: 'source-autosave-success', documentId: doc, revision: 2 }, { phase: 'saved' }],
    ['restored draft', at({}), { type: 'restore-draft', documentId: doc }, { phase: 'draft-protected', revision: 1 }],
    ['switch starts afresh', at({ phase: 'failed', revision: 9 }), { type: 'switch-document', documentId: 'file:/b.md', phase: 'draft-protected' }, { documentId: 'file:/b.md', phase: 'draft-protected', revision: 0 }],
    ['rename keeps everything else', at({ phase: 'modified', revision: 2 }), { type: 'reidentify-document', documentId: doc, nextDocumentId: 'file:/c.md' }, { documentId: 'file:/c.md', phase: 'modified', revision: 2 }],
  ])('%s', (_name, state, event, expected) => {
    expect(reduceSaveState(state, event)).toMatchObject(expected);
  });

  test('the badge shows protection trouble before the save phase', () => {
    expect(badgeState('saved', 'failed')).toBe('draft-failed');
    expect(badgeState('modified', 'pending')).toBe('draft-pending');
    expect(badgeState('saved', 'protected')).toBe('saved');
  });
});

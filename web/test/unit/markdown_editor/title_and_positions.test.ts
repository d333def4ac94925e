// Title rules, suggested file names and the remembered editing positions.
import { describe, expect, it } from 'vitest';
import { documentTitleState, suggestFileName } from '../../../src/markdown/editor/document_title.ts';
import { titleKeyDecision, type TitleKeyFacts } from '../../../src/markdown/editor/page_title.ts';
import { recallPosition, rememberPosition, REMEMBERED_POSITIONS } from '../../../src/markdown/editor/position_memory.ts';
import { calloutMarkerKind } from '../../../src/markdown/editor/callouts.ts';

describe('suggestFileName', () => {
  const long = 'a'.repeat(79);
  it.each([
    ['a slash and a trailing dot', '# Plans/ideas.\n\ntext', 'Plans ideas.md'],
    ['forbidden characters and runs of spaces', '# a\\b:c*d?"e"<f>|g   h', 'a b c d e f g h.md'],
    ['a first line that is not a heading', 'Plans\n# Later', 'Untitled.md'],
    ['a level-2 heading', '## Plans', 'Untitled.md'],
    ['a title of forbidden characters only', '# ///', 'Untitled.md'],
    ['control characters', '# a\u0007b\u0000c', 'a b c.md'],
    ['CRLF line endings', '# Plans\r\n\r\nbody', 'Plans.md'],
    ['cut at 80 characters', `# ${'x'.repeat(100)}`, `${'x'.repeat(80)}.md`],
    ['a cut never splits a surrogate pair', `# ${long}😀😀`, `${long}😀.md`],
    ['trimmed again after the cut', `# ${long} tail`, `${long}.md`],
    ['trailing dots before the cut are removed after it', `# ${'b'.repeat(78)}.. more`, `${'b'.repeat(78)}.md`],
  ])('%s', (_name, markdown, expected) => {
    expect(suggestFileName(markdown, 'Untitled.md')).toBe(expected);
  });
});

describe('documentTitleState', () => {
  it.each([
    ['blank', '', { titleEmpty: true, bodyEmpty: true }],
    ['the new-document template', '# \n\n', { titleEmpty: true, bodyEmpty: true }],
    ['a bare hash', '#', { titleEmpty: true, bodyEmpty: true }],
    ['a title only', '# Plans\r\n\r\n', { titleEmpty: false, bodyEmpty: true }],
    ['an empty title with a body', '# \n\ntext', { titleEmpty: true, bodyEmpty: false }],
    ['no heading', 'text', { titleEmpty: true, bodyEmpty: false }],
  ])('%s', (_name, markdown, expected) => {
    expect(documentTitleState(markdown)).toEqual(expected);
  });
});

describe('titleKeyDecision', () => {
  // Caret collapsed at the start of the title (index 0), body at index 1 beginning with a paragraph.
  const base: TitleKeyFacts = {
    hasTitle: true, key: 'Enter', modified: false, blocksSelected: false, collapsed: true, wholeDocument: false,
    titleIndex: 0, bodyIndex: 1, bodyStartsWithTextblock: true, caretIndex: 0, caretOffset: 0, caretBlockSize: 5,
  };
  it.each<[string, Partial<TitleKeyFacts>, string]>([
    ['no title', { hasTitle: false, key: 'Backspace', wholeDocument: true, collapsed: false }, 'none'],
    ['a modifier', { modified: true }, 'none'],
    ['selected blocks', { blocksSelected: true, key: 'Backspace' }, 'none'],
    ['Backspace over the whole document', { key: 'Backspace', collapsed: false, wholeDocument: true }, 'clear-page'],
    ['Delete over the whole document', { key: 'Delete', collapsed: false, wholeDocument: true }, 'clear-page'],
    ['Enter in the title', {}, 'enter-body'],
    ['Backspace at the title start', { key: 'Backspace' }, 'keep-title'],
    ['Backspace inside the title', { key: 'Backspace', caretOffset: 2 }, 'none'],
    ['Delete at the title end', { key: 'Delete', caretOffset: 5 }, 'focus-body-start'],
    ['Delete at the title end before a table', { key: 'Delete', caretOffset: 5, bodyStartsWithTextblock: false }, 'none'],
    ['Backspace at the body start', { key: 'Backspace', caretIndex: 1 }, 'focus-title-end'],
    ['Enter over a range', { collapsed: false }, 'none'],
  ])('%s', (_name, facts, expected) => {
    expect(titleKeyDecision({ ...base, ...facts })).toBe(expected);
  });
});

describe('the position memory', () => {
  const storage = () => {
    const values = new Map<string, string>();
    return { getItem: (key: string) => values.get(key) ?? null, setItem: (key: string, value: string) => void values.set(key, value), removeItem: (key: string) => void values.delete(key) };
  };
  const position = (anchor: number) => ({ anchor, head: anchor, scrollTop: 10, writing: true });

  it('drops the oldest key when the 201st arrives, and writing a key makes it the newest', () => {
    const store = storage();
    for (let index = 0; index < REMEMBERED_POSITIONS; index += 1) rememberPosition(`doc ${index}`, position(index), store);
    rememberPosition('doc 0', position(5), store);
    rememberPosition('doc new', position(1), store);
    expect(recallPosition('doc 0', 100, store)).toMatchObject({ anchor: 5 });
    expect(recallPosition('doc 1', 100, store)).toBeNull();
    expect(recallPosition('doc 2', 100, store)).toMatchObject({ anchor: 2 });
    expect(recallPosition('doc new', 100, store)).toMatchObject({ anchor: 1 });
  });

  it('clamps into the document and reads non-finite values as 0', () => {
    const store = storage();
    store.setItem('tiru.editor-positions', JSON.stringify([['k', { anchor: 500, head: null, scrollTop: 'x', writing: 'yes' }]]));
    expect(recallPosition('k', 40, store)).toEqual({ anchor: 40, head: 0, scrollTop: 0, writing: false });
  });

  it('answers nothing from damaged storage and never throws on a failing one', () => {
    const store = storage();
    store.setItem('tiru.editor-positions', '{not json');
    expect(recallPosition('k', 40, store)).toBeNull();
    const failing = { getItem: () => { throw new Error('denied'); }, setItem: () => { throw new Error('full'); }, removeItem: () => undefined };
    expect(rememberPosition('k', position(1), failing)).toBe(false);
    expect(recallPosition('k', 40, failing)).toBeNull();
  });
});

describe('callout markers', () => {
  it.each([
    ['[!NOTE]', 'note'],
    ['  [!tip] ', 'tip'],
    ['\\[!Warning]', 'warning'],
    ['[!CAUTION]', 'caution'],
    ['[!IMPORTANT]', 'important'],
    ['[!DANGER]', null],
    ['[!NOTE] more', null],
  ])('%s', (text, kind) => {
    expect(calloutMarkerKind(text)).toBe(kind);
  });
});

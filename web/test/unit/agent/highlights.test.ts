// @vitest-environment jsdom
import { describe, expect, test } from 'vitest';
import { DAMAGED_HIGHLIGHTS_FILE, HIGHLIGHTS_FILE, HighlightStore, MAX_HIGHLIGHTS, type UserHighlight } from '../../../src/agent/highlight_store';
import { findAnchor, highlightMinimum, rangeContext, textIndex } from '../../../src/agent/text_anchor';

function page(html: string): HTMLElement {
  document.body.innerHTML = html;
  return document.body;
}

// A range over the n-th occurrence (0-based) of the text inside one text node.
function select(needle: string, occurrence = 0): Range {
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  let seen = 0;
  for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null) {
    let at = node.data.indexOf(needle);
    while (at >= 0) {
      if (seen++ === occurrence) {
        const range = document.createRange();
        range.setStart(node, at);
        range.setEnd(node, at + needle.length);
        return range;
      }
      at = node.data.indexOf(needle, at + 1);
    }
  }
  throw new Error(`no ${needle}`);
}

// Where a found range starts, as the text before it.
const before = (range: Range | null) => {
  if (!range) return null;
  const head = document.createRange();
  head.setStart(document.body, 0);
  head.setEnd(range.startContainer, range.startOffset);
  return head.toString().replace(/\s+/g, '');
};

describe('text anchors', () => {
  test('context is taken without whitespace and skips the chat and inputs', () => {
    page('<p>Alpha beta</p><div class="tiru-agent-panel">chat text</div><p>gamma <b>delta</b> epsilon</p><textarea>typed</textarea>');
    const index = textIndex(document.body);
    expect(index.text).toBe('Alphabetagammadeltaepsilon');
    expect(rangeContext(select('delta'), index)).toEqual({ prefix: 'Alphabetagamma', suffix: 'epsilon' });
  });

  test('a duplicated passage is found at the occurrence whose surroundings match', () => {
    page('<p>one two repeat three four</p><p>five six repeat seven eight</p>');
    const second = rangeContext(select('repeat', 1), textIndex(document.body));
    const found = findAnchor({ quote: 'repeat', ...second }, textIndex(document.body), highlightMinimum(second));
    expect(before(found)).toBe('onetworepeatthreefourfivesix');
  });

  test('whitespace and line breaks inside the quote do not matter', () => {
    page('<p>lorem ipsum</p><p>dolor\n   sit amet</p>');
    const found = findAnchor({ quote: 'ipsum dolor sit', prefix: 'lorem', suffix: 'amet' }, textIndex(document.body), 6);
    expect(found?.toString().replace(/\s+/g, '')).toBe('ipsumdolorsit');
  });

  test.each([
    ['surroundings that no longer match', { prefix: 'zzzzzz', suffix: 'yyyyyy' }, 6, false],
    ['no context at all', { prefix: '', suffix: '' }, 0, true],
    ['a partial match at the minimum', { prefix: 'xxxxbc', suffix: 'deyyyy' }, 4, true],
    ['a partial match below the minimum', { prefix: 'xxxxbc', suffix: 'deyyyy' }, 5, false],
  ])('%s', (_name, context, minimum, found) => {
    page('<p>abc quote de</p>');
    expect(findAnchor({ quote: 'quote', ...context }, textIndex(document.body), minimum) !== null).toBe(found);
  });

  test('the minimum is the context length up to 6', () => {
    expect([highlightMinimum({ prefix: 'ab', suffix: 'c' }), highlightMinimum({ prefix: 'abcdef', suffix: 'ghi' })]).toEqual([3, 6]);
  });
});

function memory(files: Record<string, string> = {}, failRead = false) {
  return {
    files,
    read: async (name: string) => {
      if (failRead) throw new Error('EACCES');
      return files[name] ?? '';
    },
    write: async (name: string, content: string) => {
      files[name] = content;
    },
  };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const stored = (files: Record<string, string>) => JSON.parse(files[HIGHLIGHTS_FILE]!).files as Record<string, UserHighlight[]>;

describe('the highlight store', () => {
  test('toggling adds, survives a reload and removes on an overlapping selection', async () => {
    page('<p>The quick brown fox jumps over the lazy dog.</p>');
    const io = memory();
    const store = new HighlightStore(io, () => new Date('2026-12-17T10:00:00.000Z'));
    await store.load();
    expect(store.toggle('/d/a.md', select('brown fox'), 2)).toBe('added');
    await settle();
    expect(stored(io.files)['/d/a.md']).toEqual([
      expect.objectContaining({ quote: 'brown fox', prefix: 'Thequick', suffix: 'jumpsoverthelazydog.', page: 2, at: '2026-12-17T10:00:00.000Z' }),
    ]);
    const again = new HighlightStore(io);
    await again.load();
    expect(again.highlightsOf('/d/a.md')).toHaveLength(1);
    expect(again.toggle('/d/a.md', select('fox jumps'))).toBe('removed');
    await settle();
    expect(stored(io.files)).toEqual({});
  });

  test('the 501st highlight of a file is refused', async () => {
    page('<p>word</p>');
    const full = Array.from({ length: MAX_HIGHLIGHTS }, (_, i) => ({ id: `h${i}`, quote: 'elsewhere', prefix: 'x', suffix: 'y', page: null, at: '' }));
    const store = new HighlightStore(memory({ [HIGHLIGHTS_FILE]: JSON.stringify({ version: 1, files: { '/a': full } }) }));
    await store.load();
    expect(store.toggle('/a', select('word'))).toBe('none');
    expect(store.toggle('/b', select('word'))).toBe('added');
  });

  test('a blank selection adds nothing', async () => {
    page('<p>a   b</p>');
    const store = new HighlightStore(memory());
    await store.load();
    const range = select('   ');
    expect(store.toggle('/a', range)).toBe('none');
  });

  test('a garbled file is kept aside and not written over until it reads again', async () => {
    page('<p>some text here</p>');
    const io = memory({ [HIGHLIGHTS_FILE]: '{"files": garbled' });
    const store = new HighlightStore(io);
    await store.load();
    expect(io.files[DAMAGED_HIGHLIGHTS_FILE]).toBe('{"files": garbled');
    store.toggle('/a', select('text'));
    await settle();
    expect(io.files[HIGHLIGHTS_FILE]).toBe('{"files": garbled');
    io.files[HIGHLIGHTS_FILE] = JSON.stringify({ version: 1, files: { '/b': [{ id: 'hx', quote: 'q' }] } });
    store.toggle('/a', select('some'));
    await settle();
    expect(Object.keys(stored(io.files)).sort()).toEqual(['/a', '/b']);
    expect(stored(io.files)['/a']).toHaveLength(2);
  });

  test('a file that cannot be read is never written in this page load', async () => {
    page('<p>some text</p>');
    const io = memory({}, true);
    const store = new HighlightStore(io);
    await store.load();
    store.toggle('/a', select('text'));
    await settle();
    expect(io.files).toEqual({});
  });

  test('parsing keeps entries with an id and a quote and makes the rest texts', async () => {
    const io = memory({
      [HIGHLIGHTS_FILE]: JSON.stringify({ files: { '/a': [{ id: 'h1', quote: 'q', page: '3', prefix: 5 }, { id: 2, quote: 'q' }, { id: 'h3', quote: '  ' }], '/b': 'x' } }),
    });
    const store = new HighlightStore(io);
    await store.load();
    expect(store.highlightsOf('/a')).toEqual([{ id: 'h1', quote: 'q', prefix: '', suffix: '', page: null, at: '' }]);
    expect(store.highlightsOf('/b')).toEqual([]);
  });
});

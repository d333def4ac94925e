// @vitest-environment jsdom
import { describe, expect, test } from 'vitest';
import { AgentAnnotationStore } from '../../../src/agent/annotation_store';
import { userMessage } from '../../../src/agent/chat_compose';
import { textIndex } from '../../../src/agent/text_anchor';

function select(needle: string, occurrence = 0): Range {
  const text = document.body.textContent ?? '';
  let at = -1;
  for (let i = 0; i <= occurrence; i++) at = text.indexOf(needle, at + 1);
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  let seen = 0;
  for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null) {
    if (at < seen + node.data.length) {
      const range = document.createRange();
      range.setStart(node, at - seen);
      range.setEnd(node, at - seen + needle.length);
      return range;
    }
    seen += node.data.length;
  }
  throw new Error(`no ${needle}`);
}

describe('annotations', () => {
  test('are kept in document order and found again, also for a repeated passage', () => {
    document.body.innerHTML = '<p>first note here and twice</p><p>later note here and twice</p>';
    const store = new AgentAnnotationStore(() => new Date('2026-12-17T10:00:00.000Z'));
    const later = store.add('/a', select('note here', 1), ' why? ', 4);
    const first = store.add('/a', select('note here', 0), '', null);
    expect(store.list('/a').map((entry) => entry.id)).toEqual([first!.id, later!.id]);
    expect(later).toMatchObject({ quote: 'note here', note: 'why?', page: 4, prefix: 'firstnotehereandtwicelater', at: '2026-12-17T10:00:00.000Z' });
    document.body.innerHTML = '<p>first note  here and twice</p><p>later\nnote here and twice</p>';
    const found = store.ranges('/a', () => textIndex(document.body));
    expect(found.map(({ range }) => range.startContainer.parentElement === document.querySelectorAll('p')[1])).toEqual([false, true]);
  });

  test('the same quote with the same prefix is a duplicate; elsewhere it is not', () => {
    document.body.innerHTML = '<p>one word two word</p>';
    const store = new AgentAnnotationStore();
    store.add('/a', select('word'), '', null);
    expect(store.isDuplicate('/a', select('word'))).toBe(true);
    expect(store.isDuplicate('/a', select('word', 1))).toBe(false);
    expect(store.isDuplicate('/b', select('word'))).toBe(false);
  });

  test('a long quote is cut with a mark; a blank one is not added', () => {
    document.body.innerHTML = `<p>${'x'.repeat(2_001)}</p><p>   </p>`;
    const store = new AgentAnnotationStore();
    expect(store.add('/a', select('x'.repeat(2_001)), '', null)!.quote).toBe(`${'x'.repeat(2_000)}…（已截断）`);
    expect(store.add('/a', select('   '), '', null)).toBeNull();
  });

  test('remove, clear and replace notify and change the list', () => {
    document.body.innerHTML = '<p>alpha beta</p>';
    const store = new AgentAnnotationStore();
    let changes = 0;
    store.subscribe(() => changes++);
    const entry = store.add('/a', select('alpha'), '', null)!;
    store.remove('/a', entry.id);
    store.replace('/a', [entry, entry]);
    store.clear('/a');
    expect([store.list('/a'), changes]).toEqual([[], 4]);
  });

  test('a message carries the annotations only when there are some', () => {
    const base = { text: 'hi', imagePaths: [], selection: null, styles: null, page: null, currentFile: '/a', seeImagesText: '', now: new Date(0) };
    expect(userMessage({ ...base, annotations: [] }).context).toBeUndefined();
    expect(userMessage({ ...base, annotations: [{ quote: 'q' }] }).context).toEqual({ annotations: [{ quote: 'q' }] });
  });
});

import { describe, expect, test } from 'vitest';
import { OpenInbox, type InboxDocument, type InboxPorts } from '../../src/agent/open_inbox';
import { buildOpenResult, parseOpenRequest, resultText } from '../../src/agent/open_requests';

const NOW = Date.parse('2026-12-17T10:00:00.000Z');
const iso = (offset: number) => new Date(NOW + offset).toISOString();
const ID = 'req_0123456789abcdef';
const ID2 = 'req_fedcba9876543210';

const request = (fields: Record<string, unknown>) => JSON.stringify({ version: 1, requestId: ID, path: '/docs/a.md', at: iso(-1000), ...fields });

describe('request files', () => {
  test.each([
    ['a valid request', request({}), ID],
    ['the older form', JSON.stringify({ path: '/a.md', at: iso(0) }), `legacy:${iso(0)}`],
    ['120 s old', request({ at: iso(-120_000) }), ID],
    ['120,001 ms old', request({ at: iso(-120_001) }), null],
    ['120,001 ms ahead', request({ at: iso(120_001) }), null],
    ['a short id', request({ requestId: 'short' }), null],
    ['an id with a slash', request({ requestId: 'req/0123456789abcdef' }), null],
    ['version 2', request({ version: 2 }), null],
    ['an id without version', JSON.stringify({ requestId: ID, path: '/a.md', at: iso(0) }), null],
    ['an empty path', request({ path: '' }), null],
    ['an unparsable time', request({ at: 'soon' }), null],
    ['not JSON', '{', null],
  ])('%s', (_name, text, key) => {
    expect(parseOpenRequest(text, NOW)?.key ?? null).toBe(key);
  });

  test('an answer never predates a request dated ahead of the clock; members in order', () => {
    const ahead = parseOpenRequest(request({ at: iso(60_000) }), NOW)!;
    const result = buildOpenResult(ahead, { status: 'failed', code: 'superseded', reason: 'r', retryable: true }, NOW);
    expect(result.completedAt).toBe(iso(60_000));
    expect(Object.keys(JSON.parse(resultText(result)))).toEqual([
      'version', 'requestId', 'path', 'requestAt', 'status', 'completedAt', 'code', 'reason', 'retryable',
    ]);
    expect(resultText(result)).toContain('\n  "version": 1');
  });
});

// A data folder, a document that opens as asked, and a view that reports readiness when told.
function harness(options: { missing?: string[]; kind?: string; unsaved?: boolean; atRisk?: boolean; changeOnDisk?: boolean } = {}) {
  const requests = new Map<string, string>();
  const data = new Map<string, string>();
  const opened: { path: string; requestId: string | null }[] = [];
  let generation = 0;
  let document: InboxDocument | null = null;
  let now = NOW;
  const ports: InboxPorts = {
    listRequests: async () => [...requests].map(([name, content]) => ({ name, content })),
    removeRequest: async (name) => requests.delete(name),
    readData: async (name) => data.get(name) ?? '',
    writeResult: async (name, content) => {
      const existing = data.get(name);
      if (existing !== undefined && existing !== content) throw new Error('OPEN_RESULT_TERMINAL_EXISTS');
      data.set(name, content);
    },
    editsAtRisk: async () => options.atRisk ?? false,
    open: async (path, requestId) => {
      opened.push({ path, requestId });
      if (options.missing?.includes(path)) return 'No such file or directory (os error 2)';
      generation += 1;
      document = {
        path, kind: options.kind ?? 'markdown', unsaved: options.unsaved ?? false, externalChange: false,
        revision: { documentId: `file:${path}`, fingerprint: 'fnv1a32:00000000:0', generation, requestId: requestId ?? 'open:1' },
      };
      return null;
    },
    document: () => document,
    documentIdOf: (path) => `file:${path}`,
    reportsReady: (kind) => kind !== 'archive',
    sourceFingerprint: async () => (options.changeOnDisk ? 'fnv1a32:ffffffff:1' : 'fnv1a32:00000000:0'),
    now: () => now,
  };
  const inbox = new OpenInbox(ports);
  const settle = async () => {
    for (let i = 0; i < 5; i++) await new Promise((resolve) => setTimeout(resolve, 0));
    await inbox.settled();
  };
  const results = () =>
    Object.fromEntries([...data].filter(([name]) => name.startsWith('open-result-')).map(([name, text]) => [name, JSON.parse(text)]));
  return {
    inbox, requests, data, opened, results, settle,
    ready: async () => {
      await inbox.viewReady(document!.path, document!.revision.generation);
      await settle();
    },
    later: (ms: number) => (now += ms),
  };
}

describe('the inbox', () => {
  test('opens a request, answers applied once the view is ready, removes the request, and never reopens it', async () => {
    const h = harness();
    h.requests.set('open-request-1.json', request({}));
    await h.inbox.poll();
    await h.settle();
    expect(h.opened).toEqual([{ path: '/docs/a.md', requestId: ID }]);
    expect(h.results()).toEqual({});
    await h.ready();
    expect(h.results()[`open-result-${ID}.json`]).toMatchObject({ status: 'applied', documentId: 'file:/docs/a.md', generation: 1 });
    expect(h.requests.size).toBe(0);

    // The same request dropped again: not opened again, and its file is cleared away.
    h.requests.set('open-request-1b.json', request({}));
    await h.inbox.poll();
    await h.settle();
    expect(h.opened).toHaveLength(1);
    expect(h.requests.size).toBe(0);
  });

  test('a request already answered in an earlier run is removed without opening', async () => {
    const h = harness();
    const parsed = parseOpenRequest(request({}), NOW)!;
    h.data.set(`open-result-${ID}.json`, resultText(buildOpenResult(parsed, { status: 'failed', code: 'x', reason: 'y', retryable: true }, NOW)));
    h.requests.set('open-request-1.json', request({}));
    await h.inbox.poll();
    await h.settle();
    expect(h.opened).toEqual([]);
    expect(h.requests.size).toBe(0);
  });

  test('a missing file answers open-failed, retryable, with the error text', async () => {
    const h = harness({ missing: ['/docs/a.md'] });
    h.requests.set('open-request-1.json', request({}));
    await h.inbox.poll();
    await h.settle();
    expect(h.results()[`open-result-${ID}.json`]).toMatchObject({
      status: 'failed', code: 'open-failed', reason: 'No such file or directory (os error 2)', retryable: true,
    });
  });

  test('two requests in one poll: the later is opened and the earlier superseded', async () => {
    const h = harness();
    h.requests.set('open-request-1.json', request({ at: iso(-5000), path: '/docs/old.md' }));
    h.requests.set('open-request-2.json', request({ requestId: ID2, path: '/docs/new.md' }));
    await h.inbox.poll();
    await h.settle();
    expect(h.opened.map((o) => o.path)).toEqual(['/docs/new.md']);
    expect(h.results()[`open-result-${ID}.json`]).toMatchObject({ code: 'superseded', retryable: true });
  });

  test('the same id with another payload is an id collision', async () => {
    const h = harness();
    h.requests.set('open-request-1.json', request({}));
    await h.inbox.poll();
    h.requests.set('open-request-2.json', request({ path: '/docs/other.md' }));
    await h.inbox.poll();
    await h.settle();
    expect(h.opened).toHaveLength(1);
    expect(h.results()[`open-result-${ID}.json`]).toMatchObject({ code: 'id-collision', retryable: false });
  });

  test.each([
    ['unsaved edits kept as a draft', { unsaved: true }, { status: 'conflict', code: 'local-draft-active', retryable: false }],
    ['edits no draft protects', { atRisk: true }, { status: 'failed', code: 'unprotected-local-edits', retryable: true }],
    ['a view that cannot report readiness', { kind: 'archive' }, { status: 'failed', code: 'viewer-ready-unsupported' }],
  ])('%s', async (_name, options, expected) => {
    const h = harness(options);
    h.requests.set('open-request-1.json', request({}));
    await h.inbox.poll();
    await h.settle();
    expect(h.results()[`open-result-${ID}.json`]).toMatchObject(expected);
    if ('atRisk' in options) expect(h.opened).toEqual([]);
  });

  test('the source changed before the view was ready', async () => {
    const h = harness({ changeOnDisk: true });
    h.requests.set('open-request-1.json', request({}));
    await h.inbox.poll();
    await h.settle();
    await h.ready();
    expect(h.results()[`open-result-${ID}.json`]).toMatchObject({ code: 'source-changed-during-render', retryable: true });
  });

  test('closing the document before the view is ready answers open-cancelled', async () => {
    const h = harness();
    h.requests.set('open-request-1.json', request({}));
    await h.inbox.poll();
    await h.settle();
    h.inbox.documentLeft();
    await h.ready();
    expect(h.results()[`open-result-${ID}.json`]).toMatchObject({ code: 'open-cancelled', retryable: false });
  });

  test('invalid and older-form inbox files are removed unanswered', async () => {
    const h = harness();
    h.requests.set('open-request-bad.json', '{');
    h.requests.set('open-request-old.json', JSON.stringify({ path: '/a.md', at: iso(0) }));
    await h.inbox.poll();
    await h.settle();
    expect(h.requests.size).toBe(0);
    expect(h.opened).toEqual([]);
    expect(h.results()).toEqual({});
  });

  test('the older single request file opens its file once per new time', async () => {
    const h = harness();
    h.data.set('open-request.json', JSON.stringify({ path: '/docs/legacy.md', at: iso(0) }));
    await h.inbox.poll();
    await h.inbox.poll();
    await h.settle();
    expect(h.opened).toEqual([{ path: '/docs/legacy.md', requestId: null }]);
    h.data.set('open-request.json', JSON.stringify({ path: '/docs/legacy.md', at: iso(10) }));
    await h.inbox.poll();
    expect(h.opened).toHaveLength(2);
    expect(h.data.has('open-request.json')).toBe(true);
  });

  test('a failed publish is answered again by a later poll', async () => {
    const h = harness({ missing: ['/docs/a.md'] });
    h.data.set(`open-result-${ID}.json`, 'something else that is no answer');
    h.requests.set('open-request-1.json', request({}));
    await h.inbox.poll();
    await h.settle();
    expect(h.requests.size).toBe(1);
    h.data.delete(`open-result-${ID}.json`);
    await h.inbox.poll();
    await h.settle();
    expect(h.results()[`open-result-${ID}.json`]).toMatchObject({ code: 'open-failed' });
    expect(h.requests.size).toBe(0);
  });
});

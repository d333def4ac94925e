import { afterEach, describe, expect, test, vi } from 'vitest';
import {
  appendUserMessage, busyStatusFrom, formatElapsed, isSessionId, mergeTranscripts, newSessionId, presenceFrom,
  readTranscript, type ChatMessage, type DataFolderAccess,
} from '../../src/agent/agent_files';

const NOW = Date.parse('2026-12-17T10:00:00.000Z');
const ago = (ms: number) => new Date(NOW - ms).toISOString();

describe('presence', () => {
  test.each([
    ['fresh heartbeat', JSON.stringify({ at: ago(0), name: 'a' }), true],
    ['14,999 ms old', JSON.stringify({ at: ago(14_999) }), true],
    ['15,000 ms old', JSON.stringify({ at: ago(15_000) }), false],
    ['empty file', '', false],
    ['invalid JSON', '{"at":', false],
    ['no at', JSON.stringify({ name: 'a' }), false],
    ['unparsable at', JSON.stringify({ at: 'yesterday' }), false],
    ['an array', '[1]', false],
  ])('%s', (_name, text, online) => {
    expect(presenceFrom(text, NOW).online).toBe(online);
  });
});

describe('busy status', () => {
  const busy = (fields: Record<string, unknown>) => JSON.stringify({ session: 's1', phase: 'tool', since: ago(10_000), ...fields });
  test.each([
    ['8,000 ms old heartbeat is still working', busy({ at: ago(8_000) }), 's1', 'working'],
    ['8,001 ms old heartbeat is lost', busy({ at: ago(8_001) }), 's1', 'lost'],
    ['output exactly 45,000 ms ago is working', busy({ at: ago(0), lastOutput: ago(45_000) }), 's1', 'working'],
    ['output 45,001 ms ago is quiet', busy({ at: ago(0), lastOutput: ago(45_001) }), 's1', 'quiet'],
    ['another session is idle for the panel', busy({ at: ago(0) }), 's2', 'idle'],
    ['another session counts without a filter', busy({ at: ago(0) }), null, 'working'],
    ['no heartbeat is idle', busy({}), 's1', 'idle'],
    ['empty file is idle', '', 's1', 'idle'],
    ['not an object is idle', '"busy"', null, 'idle'],
  ])('%s', (_name, text, session, kind) => {
    expect(busyStatusFrom(text, NOW, session).kind).toBe(kind);
  });

  test('elapsed, phase, note and quiet time', () => {
    expect(busyStatusFrom(busy({ at: ago(0), lastOutput: ago(50_000), note: '  reading  ' }), NOW)).toEqual({
      kind: 'quiet', elapsedMs: 10_000, phase: 'tool', note: 'reading', quietMs: 50_000,
    });
    expect(busyStatusFrom(busy({ at: ago(0), since: new Date(NOW + 5000).toISOString(), note: ' ' }), NOW)).toEqual({
      kind: 'working', elapsedMs: 0, phase: 'tool',
    });
  });
});

describe('transcripts', () => {
  const line = (message: Partial<ChatMessage>) => JSON.stringify(message);
  test('merge: user lines first at equal times, sorted by at as text, bad lines skipped', () => {
    const user = [line({ role: 'user', at: '2026-12-17T10:00:02.000Z', text: 'two' }), line({ role: 'user', at: '2026-12-17T10:00:05.000Z', text: 'same' })].join('\n') + '\n';
    const agent = ['not json', '', line({ role: 'agent', at: '2026-12-17T10:00:05.000Z', text: 'same-agent' }), '42', line({ role: 'agent', at: '2026-12-17T10:00:01.000Z', text: 'one' })].join('\n');
    expect(mergeTranscripts(user, agent).map((m) => m.text)).toEqual(['one', 'two', 'same', 'same-agent']);
  });

  function folder(files: Record<string, string>, failRead: string | null = null) {
    const writes: [string, string][] = [];
    const access: DataFolderAccess = {
      read: async (name) => {
        if (name === failRead) throw new Error('EIO');
        return files[name] ?? '';
      },
      write: async (name, content) => {
        writes.push([name, content]);
        files[name] = content;
        return null;
      },
    };
    return { access, writes, files };
  }

  afterEach(() => vi.restoreAllMocks());

  test('append reads, adds one line and writes the whole file', async () => {
    const { access, files } = folder({ 'chat-user-s.jsonl': line({ role: 'user', at: 'a', text: 'first' }) });
    const message: ChatMessage = { role: 'user', at: 'b', text: 'second', file: null };
    expect(await appendUserMessage(access, 's', message)).toBe(true);
    expect(files['chat-user-s.jsonl']!.split('\n')).toEqual([line({ role: 'user', at: 'a', text: 'first' }), JSON.stringify(message), '']);
    expect((await readTranscript(access, 's')).map((m) => m.text)).toEqual(['first', 'second']);
  });

  test('append after a failed read writes nothing', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { access, writes } = folder({}, 'chat-user-s.jsonl');
    expect(await appendUserMessage(access, 's', { role: 'user', at: 'b', text: 'x' })).toBe(false);
    expect(writes).toEqual([]);
  });

  test('a failed transcript read shows as empty', async () => {
    const { access } = folder({ 'chat-agent-s.jsonl': line({ role: 'agent', at: 'a', text: 'hi' }) }, 'chat-user-s.jsonl');
    expect((await readTranscript(access, 's')).map((m) => m.text)).toEqual(['hi']);
  });
});

describe('session ids', () => {
  test('made from the local time and a random number', () => {
    const id = newSessionId(new Date(2026, 11, 7, 9, 5, 3), 0.123456);
    expect(id).toMatch(/^20261207-090503-[0-9a-z]{4}$/);
    expect(isSessionId(id)).toBe(true);
    expect(isSessionId(newSessionId(new Date(2026, 0, 1), 0))).toBe(true);
  });

  test.each([
    ['../../etc/passwd'],
    ['20261207-090503-abcd/../x'],
    ['20261207-090503-ABCD'],
    ['20261207-090503-abcde'],
    [''],
    [42],
    [null],
  ])('%j is refused', (value) => {
    expect(isSessionId(value)).toBe(false);
  });
});

test.each([
  [0, '0s'], [-5000, '0s'], [59_999, '59s'], [60_000, '1m 00s'], [65_000, '1m 05s'], [3_725_000, '62m 05s'],
])('elapsed %i ms reads %s', (ms, text) => {
  expect(formatElapsed(ms)).toBe(text);
});

import { afterEach, describe, expect, test, vi } from 'vitest';
import { quitReport, sendTelemetry, startTelemetrySession, type TelemetryDeps } from '../../src/settings/telemetry/telemetry';
import { classifyError, cleanCrashText, conversionFormat, extensionOf, type TelemetryFields, type TelemetryKind } from '../../src/settings/telemetry/telemetry_event';
import { parseSession } from '../../src/settings/telemetry/telemetry_session';
import { StorageKeys } from '../../src/storage/storage_keys';
import { memoryStorage } from './storage_doubles';

const DEVICE = '0b9d2f0e-6c1b-4a57-9f61-3a3c1d2e4f50';
// Ids never repeat across harnesses, as random ones would not.
let ids = 0;

function harness(stored: Record<string, string> = { [StorageKeys.telemetryEnabled]: 'on', [StorageKeys.telemetryDevice]: DEVICE }, overrides: Partial<TelemetryDeps> = {}) {
  const storage = memoryStorage(stored);
  const posted: Record<string, unknown>[] = [];
  const logged: unknown[][] = [];
  const deps: TelemetryDeps = {
    storage,
    platform: async () => 'linux',
    appVersion: async () => '0.9.26',
    internal: async () => false,
    post: async (body) => void posted.push(JSON.parse(body)),
    now: () => Date.now(),
    hour: () => 14,
    uuid: () => `00000000-0000-4000-8000-${String(++ids).padStart(12, '0')}`,
    log: (...values) => logged.push(values),
    ...overrides,
  };
  return { deps, storage, posted, logged };
}

describe('an event', () => {
  test('fields in their order; optional ones left out', async () => {
    const { deps, posted } = harness();
    await sendTelemetry('open', { fmt: 'markdown', via: 'recent' }, deps);
    await sendTelemetry('launch', {}, { ...deps, internal: async () => true });
    expect(posted.map((event) => Object.keys(event))).toEqual([
      ['device_id', 'kind', 'platform', 'app_version', 'hour', 'fmt', 'via'],
      ['device_id', 'kind', 'platform', 'app_version', 'hour', 'internal'],
    ]);
    expect(posted[0]).toEqual({ device_id: DEVICE, kind: 'open', platform: 'linux', app_version: '0.9.26', hour: 14, fmt: 'markdown', via: 'recent' });
  });

  test.each<[string, TelemetryKind, TelemetryFields, Record<string, unknown> | null]>([
    ['an upper-case fmt cancels the event', 'open', { fmt: 'Markdown' }, null],
    ['a fmt with a point cancels the event', 'open', { fmt: '.md' }, null],
    ['a bad to_fmt cancels the event', 'convert', { fmt: 'md', toFmt: 'doc x' }, null],
    ['an unknown route is dropped', 'open', { fmt: 'pdf', via: 'clipboard' }, { fmt: 'pdf' }],
    ['an unknown failure class is dropped', 'open_fail', { fmt: 'text', err: 'bad' }, { fmt: 'text' }],
    ['a bad ext is dropped', 'open_fail', { fmt: 'text', err: 'unsupported', ext: 'tar.gz' }, { fmt: 'text', err: 'unsupported' }],
    ['90,000 s is sent without dur_s', 'quit', { durS: 90_000 }, {}],
    ['a fractional duration is dropped', 'quit', { durS: 1.5 }, {}],
    ['a whole day is kept', 'quit', { durS: 86_400 }, { dur_s: 86_400 }],
    ['a conversion in extension words', 'convert', { fmt: conversionFormat('markdown'), toFmt: conversionFormat('DOCX') }, { fmt: 'md', to_fmt: 'docx' }],
    ['detail only on crashes', 'open', { fmt: 'pdf', detail: 'x' }, { fmt: 'pdf' }],
  ])('%s', async (_name, kind, fields, extra) => {
    const { deps, posted } = harness();
    await sendTelemetry(kind, fields, deps);
    if (extra === null) expect(posted).toEqual([]);
    else expect(posted).toEqual([{ device_id: DEVICE, kind, platform: 'linux', app_version: '0.9.26', hour: 14, ...extra }]);
  });

  test('the version is "unknown" when it cannot be asked', async () => {
    const { deps, posted } = harness(undefined, { appVersion: async () => Promise.reject(new Error('no')) });
    await sendTelemetry('launch', {}, deps);
    expect(posted[0]).toMatchObject({ app_version: 'unknown' });
  });
});

describe('nothing is sent', () => {
  test.each<[string, Record<string, string>, Partial<TelemetryDeps>]>([
    ['on a fresh profile', {}, {}],
    ['with statistics off', { [StorageKeys.telemetryEnabled]: 'off' }, {}],
    ['with a garbage flag', { [StorageKeys.telemetryEnabled]: 'true' }, {}],
    ['for a platform outside the list', { [StorageKeys.telemetryEnabled]: 'on' }, { platform: async () => 'amiga' }],
    ['when the platform cannot be asked', { [StorageKeys.telemetryEnabled]: 'on' }, { platform: async () => Promise.reject(new Error('x')) }],
  ])('%s', async (_name, stored, overrides) => {
    const { deps, posted } = harness(stored, overrides);
    for (const kind of ['launch', 'crash', 'quit'] as const) await sendTelemetry(kind, { detail: 'boom' }, deps);
    expect(posted).toEqual([]);
  });

  test('when the switch goes off while the event is built', async () => {
    const { deps, posted, storage } = harness();
    await sendTelemetry('launch', {}, { ...deps, appVersion: async () => (storage.setItem(StorageKeys.telemetryEnabled, 'off'), '1.0.0') });
    expect(posted).toEqual([]);
  });

  test('when the device id cannot be kept', async () => {
    const { deps, posted, storage } = harness({ [StorageKeys.telemetryEnabled]: 'on' });
    storage.setItem = () => {
      throw new Error('full');
    };
    await sendTelemetry('launch', {}, deps);
    expect(posted).toEqual([]);
  });
});

test('a device id that is not one is replaced', async () => {
  const { deps, posted, storage } = harness({ [StorageKeys.telemetryEnabled]: 'on', [StorageKeys.telemetryDevice]: 'x'.repeat(1_000_000) });
  await sendTelemetry('launch', {}, deps);
  expect(posted[0]!.device_id).toMatch(/^00000000-0000-4000-8000-\d{12}$/);
  expect(storage.values.get(StorageKeys.telemetryDevice)).toBe(posted[0]!.device_id);
});

test('a failed post is logged and swallowed', async () => {
  const { deps, logged } = harness(undefined, { post: async () => Promise.reject('statistics endpoint answered 500') });
  await expect(sendTelemetry('launch', {}, deps)).resolves.toBeUndefined();
  expect(logged).toEqual([['[telemetry] 上报失败（不影响使用）:', 'statistics endpoint answered 500']]);
});

test.each([
  ['Permission denied (os error 13)', 'perm'],
  [new Error('EACCES: open'), 'perm'],
  ['stream did not contain valid UTF-8', 'unsupported'],
  ['不支持的格式', 'unsupported'],
  ['operation timed out', 'timeout'],
  ['file too large', 'toolarge'],
  ['out of memory', 'toolarge'],
  ['Invalid PDF structure', 'corrupt'],
  ['parse error at 3', 'corrupt'],
  ['no such file', 'other'],
  [{ toString: (): string => 'MALFORMED' }, 'corrupt'],
])('classifyError(%s) = %s', (error, expected) => {
  expect(classifyError(error)).toBe(expected);
});

test.each([
  ['/home/u/notes/a.md', 'md'],
  ['C:\\Users\\u\\Report.DOCX', 'docx'],
  ['/home/u/.bashrc', undefined],
  ['/home/u/name.', undefined],
  ['/home/u/archive.tar.gz', 'gz'],
  ['/home/u/weird.ext-with-dash', undefined],
])('extensionOf(%s)', (path, ext) => {
  expect(extensionOf(path)).toBe(ext);
});

describe('crash texts', () => {
  test.each([
    ["ENOENT: no such file or directory, open '/home/ann/secret plans.md'", "ENOENT: no such file or directory, open '<path>'"],
    ['failed at file:///home/ann/a.md:3', 'failed at <path>'],
    ['cannot read /tmp/tiru-e2e-abc/home/x.md (denied)', 'cannot read <path> (denied)'],
    ['written by ann.lee+work@example.co.uk', 'written by <email>'],
    ['C:\\Users\\ann\\doc.md missing', '<path> missing'],
    ['TypeError: x is undefined @ tiru://localhost/assets/index-abc.js:12', 'TypeError: x is undefined @ tiru://localhost/assets/index-abc.js:12'],
    ['at render (http://127.0.0.1:4173/assets/view.js:1:200)', 'at render (http://127.0.0.1:4173/assets/view.js:1:200)'],
    ['ratio 1/2 of /x', 'ratio 1/2 of <path>'],
  ])('%s', (text, cleaned) => {
    expect(cleanCrashText(text)).toBe(cleaned);
  });

  test('cleaned first, then cut to 2,000 characters', async () => {
    const { deps, posted } = harness();
    await sendTelemetry('crash', { detail: `${'/very/long/path/'.repeat(500)} ${'y'.repeat(3000)}` }, deps);
    expect(posted[0]!.detail).toEqual({ stack: `<path> ${'y'.repeat(1993)}` });
  });
});

describe('sessions', () => {
  afterEach(() => vi.useRealTimers());

  test.each([
    ['a record', '{"sessionId":"s","startedAt":1,"lastSeenAt":2,"reported":true}', { sessionId: 's', startedAt: 1, lastSeenAt: 2, reported: true }],
    ['without reported', '{"sessionId":"s","startedAt":1,"lastSeenAt":2}', { sessionId: 's', startedAt: 1, lastSeenAt: 2, reported: false }],
    ['a start that is text', '{"sessionId":"s","startedAt":"1","lastSeenAt":2}', null],
    ['an id that is a number', '{"sessionId":7,"startedAt":1,"lastSeenAt":2}', null],
    ['reported that is text', '{"sessionId":"s","startedAt":1,"lastSeenAt":2,"reported":"no"}', null],
    ['not JSON', '{', null],
    ['null', 'null', null],
  ])('stored %s', (_name, text, record) => {
    expect(parseSession(text)).toEqual(record);
  });

  test("a killed run's quit comes first; a 10-minute sleep closes a segment; the close reports once", async () => {
    vi.useFakeTimers({ now: 1_000_000 });
    const killed = JSON.stringify({ sessionId: 'old', startedAt: 400_000, lastSeenAt: 460_000, reported: false });
    const { deps, posted } = harness({ [StorageKeys.telemetryEnabled]: 'on', [StorageKeys.telemetryDevice]: DEVICE, [StorageKeys.telemetrySession]: killed });
    const stop = startTelemetrySession({ ...deps, post: (body) => new Promise((done) => setTimeout(() => done(deps.post(body)), 500)) }, () => void sendTelemetry('launch', {}, deps));
    await vi.advanceTimersByTimeAsync(1_000);
    await vi.advanceTimersByTimeAsync(30_000);
    // The computer sleeps: no heartbeat for ten minutes.
    vi.setSystemTime(Date.now() + 600_000);
    await vi.advanceTimersByTimeAsync(10_000);
    await vi.advanceTimersByTimeAsync(20_000);
    await quitReport(deps);
    await quitReport(deps);
    stop();
    expect(posted.map((event) => [event.kind, event.dur_s])).toEqual([
      ['quit', 60],
      ['launch', undefined],
      ['quit', 30],
      ['quit', 21],
    ]);
  });

  test('a quit still on its way when the run ends is sent by the next start; the close and the unload send it once', async () => {
    vi.useFakeTimers({ now: 1_000_000 });
    const stored = { [StorageKeys.telemetryEnabled]: 'on', [StorageKeys.telemetryDevice]: DEVICE };
    const post = vi.fn(() => new Promise(() => undefined));
    const dying = harness(stored, { post });
    const stop = startTelemetrySession(dying.deps);
    await vi.advanceTimersByTimeAsync(10_000);
    void quitReport(dying.deps);
    void quitReport(dying.deps);
    await vi.advanceTimersByTimeAsync(0);
    stop();
    expect(post).toHaveBeenCalledTimes(1);

    const next = harness(Object.fromEntries(dying.storage.values));
    next.deps.post = async (body) => void next.posted.push(JSON.parse(body));
    startTelemetrySession(next.deps)();
    await vi.advanceTimersByTimeAsync(0);
    expect(next.posted.map((event) => [event.kind, event.dur_s])).toEqual([['quit', 10]]);
  });

  test('a session with statistics off sends nothing but keeps its record', async () => {
    vi.useFakeTimers({ now: 5_000 });
    const { deps, posted, storage } = harness({});
    const stop = startTelemetrySession(deps);
    await vi.advanceTimersByTimeAsync(20_000);
    await quitReport(deps);
    stop();
    expect(posted).toEqual([]);
    expect(parseSession(storage.values.get(StorageKeys.telemetrySession) ?? null)).toMatchObject({ startedAt: 5_000, lastSeenAt: 25_000, reported: true });
  });
});

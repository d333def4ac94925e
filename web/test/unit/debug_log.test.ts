import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { createDebugLog, logText } from '../../src/debug/debug_log';

function timedLog(write: (content: string) => Promise<unknown>) {
  return createDebugLog({
    write,
    now: () => new Date(),
    setTimer: (run, ms) => setTimeout(run, ms),
    clearTimer: (timer) => clearTimeout(timer as ReturnType<typeof setTimeout>),
  });
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2024-05-01T08:30:12.345Z'));
});
afterEach(() => vi.useRealTimers());

describe('DebugLog', () => {
  test('keeps the last 500 lines and writes them with a final newline', async () => {
    const writes: string[] = [];
    const log = timedLog(async (content) => void writes.push(content));
    for (let i = 0; i < 600; i++) log('line', i);
    await vi.advanceTimersByTimeAsync(300);
    expect(writes).toHaveLength(1);
    const lines = writes[0]!.split('\n');
    expect(lines.pop()).toBe('');
    expect(lines).toHaveLength(500);
    expect(lines[0]).toBe('[2024-05-01T08:30:12.345Z] line 100');
    expect(lines[499]).toBe('[2024-05-01T08:30:12.345Z] line 599');
  });

  test('a burst of calls is written once, 300 ms after the last', async () => {
    const write = vi.fn(async () => undefined);
    const log = timedLog(write);
    for (let i = 0; i < 10; i++) {
      log('tick');
      await vi.advanceTimersByTimeAsync(10);
    }
    await vi.advanceTimersByTimeAsync(289);
    expect(write).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(write).toHaveBeenCalledTimes(1);
  });

  test('a failed write is retried with the whole list by the next line', async () => {
    const writes: string[] = [];
    let fail = true;
    const log = timedLog(async (content) => {
      if (fail) throw new Error('disk full');
      writes.push(content);
    });
    log('first');
    await vi.advanceTimersByTimeAsync(300);
    fail = false;
    log('second');
    await vi.advanceTimersByTimeAsync(300);
    expect(writes).toEqual(['[2024-05-01T08:30:12.345Z] first\n[2024-05-01T08:30:12.645Z] second\n']);
  });

  test('a write that throws at once leaves the lines in memory', async () => {
    const log = timedLog(() => {
      throw new Error('no bridge transport installed');
    });
    log('kept');
    await vi.advanceTimersByTimeAsync(300);
    expect(log.lines()).toEqual(['[2024-05-01T08:30:12.345Z] kept']);
  });
});

test.each([
  ['a text', 'as is', 'as is'],
  ['a number', 42, '42'],
  ['an object', { a: [1] }, '{"a":[1]}'],
  ['undefined', undefined, 'undefined'],
  ['a cyclic object', (() => { const o: Record<string, unknown> = {}; o.o = o; return o; })(), '[object Object]'],
  ['a BigInt', 10n, '10'],
])('%s becomes log text', (_label, value, text) => {
  expect(logText(value)).toBe(text);
});

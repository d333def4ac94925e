import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { DraftFlushLoop, decideDraftFlush, failureBackoffMs } from '../../src/documents/save/draft_flush';
import type { DraftableState } from '../../src/documents/draftable_state';
import type { DraftFlushReason } from '../../src/documents/save/save_road';

describe('decideDraftFlush', () => {
  const base = { event: null, nowMs: 1_000, pendingSinceMs: 0, lastInputAtMs: 900, debounceMs: 280, maxIntervalMs: 2_000 };
  test.each([
    ['a lifecycle event flushes at once', { event: 'blur' }, { shouldFlush: true, reason: 'lifecycle', dueInMs: 0 }],
    ['not yet quiet: waits for the debounce', { event: 'timer' }, { shouldFlush: false, reason: 'none', dueInMs: 180 }],
    ['quiet long enough', { event: 'timer', lastInputAtMs: 700 }, { shouldFlush: true, reason: 'debounce', dueInMs: 0 }],
    ['the upper bound comes first', { event: 'timer', nowMs: 2_000, lastInputAtMs: 1_990 }, { shouldFlush: true, reason: 'max-interval', dueInMs: 0 }],
    ['the upper bound shortens the wait', { event: 'timer', nowMs: 1_900, lastInputAtMs: 1_850 }, { shouldFlush: false, reason: 'none', dueInMs: 100 }],
  ])('%s', (_name, input, expected) => {
    expect(decideDraftFlush({ ...base, ...input })).toEqual(expected);
  });

  test('back-off after failures', () => {
    expect([1, 2, 3, 4, 5, 6].map(failureBackoffMs)).toEqual([400, 800, 1_600, 3_200, 4_000, 4_000]);
  });
});

describe('the flush loop', () => {
  let revision = 0;
  let state: DraftableState | null = null;
  let flushes: Array<{ at: number; reason: DraftFlushReason; revision: number }> = [];
  let answer = true;
  let loop: DraftFlushLoop;

  beforeEach(() => {
    vi.useFakeTimers({ now: 0 });
    revision = 0;
    state = null;
    flushes = [];
    answer = true;
    loop = new DraftFlushLoop({
      draftable: () => state,
      flush: async (reason) => {
        flushes.push({ at: Date.now(), reason, revision: state!.revision });
        return answer;
      },
      setPhase: () => undefined,
      now: () => Date.now(),
    });
  });

  afterEach(() => {
    loop.dispose();
    vi.useRealTimers();
  });

  function edit(): void {
    revision += 1;
    state = { identity: 'text:/a.txt', path: '/a.txt', kind: 'text', baseContent: '', content: `v${revision}`, revision };
    loop.changed();
  }

  test('one edit: one flush 280 ms later', async () => {
    edit();
    await vi.advanceTimersByTimeAsync(279);
    expect(flushes).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(flushes).toEqual([{ at: 280, reason: 'debounce', revision: 1 }]);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(flushes).toHaveLength(1);
  });

  test('typing every 200 ms for 5 s: the upper bound, then 280 ms after the last key', async () => {
    for (let at = 0; at <= 5_000; at += 200) {
      await vi.advanceTimersByTimeAsync(at === 0 ? 0 : 200);
      edit();
    }
    await vi.advanceTimersByTimeAsync(1_000);
    expect(flushes.map((flush) => [flush.at, flush.reason])).toEqual([
      [2_000, 'max-interval'],
      [4_000, 'max-interval'],
      [5_280, 'debounce'],
    ]);
    expect(flushes.at(-1)!.revision).toBe(revision);
  });

  test('failures retry with a growing back-off until one succeeds', async () => {
    answer = false;
    edit();
    await vi.advanceTimersByTimeAsync(280 + 400 + 800 + 1_600 + 3_200 + 4_000 + 4_000);
    expect(flushes.map((flush) => flush.at)).toEqual([280, 680, 1_480, 3_080, 6_280, 10_280, 14_280]);
    answer = true;
    await vi.advanceTimersByTimeAsync(4_000);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(flushes).toHaveLength(8);
  });

  test('the draftable state goes away: the timer is cancelled', async () => {
    edit();
    state = null;
    loop.changed();
    await vi.advanceTimersByTimeAsync(3_000);
    expect(flushes).toEqual([]);
  });
});

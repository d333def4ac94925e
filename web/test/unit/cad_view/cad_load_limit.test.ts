// The CAD load's limit ends a load that waits too long, and also one whose main thread was busy
// past the limit before its timer could run.
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { startLoadLimit } from '../../../src/views/cad/cad_load_limit';

const LIMIT = 120_000;

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

function started() {
  const abort = new AbortController();
  const onTimeout = vi.fn();
  return { abort, onTimeout, limit: startLoadLimit(LIMIT, abort.signal, onTimeout) };
}

// Runs a slice to its end, letting its own yield happen.
async function sliceOutcome(limit: { slice(): Promise<void> }): Promise<string> {
  const outcome = limit.slice().then(
    () => 'ok',
    (error: Error) => error.message,
  );
  await vi.advanceTimersByTimeAsync(0);
  return outcome;
}

test('waiting past the limit fires the timeout once', async () => {
  const { onTimeout } = started();
  await vi.advanceTimersByTimeAsync(LIMIT - 1);
  expect(onTimeout).not.toHaveBeenCalled();
  await vi.advanceTimersByTimeAsync(1);
  expect(onTimeout).toHaveBeenCalledTimes(1);
});

test.each([
  ['within the limit', LIMIT - 1, false, 'ok'],
  // the clock moves on while the timer has not run: a long task blocked it
  ['after a busy stretch past the limit', LIMIT + 5_000, false, 'cadTimeout'],
  ['once the load was left', 0, true, 'This operation was aborted'],
])('a slice %s', async (_when, busyMs, aborted, expected) => {
  const { abort, limit } = started();
  vi.setSystemTime(Date.now() + busyMs);
  if (aborted) abort.abort();
  expect(await sliceOutcome(limit)).toBe(expected);
});

test('a cleared limit never fires', async () => {
  const { limit, onTimeout } = started();
  limit.clear();
  await vi.advanceTimersByTimeAsync(LIMIT * 2);
  expect(onTimeout).not.toHaveBeenCalled();
});

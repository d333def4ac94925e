import { expect, test } from 'vitest';
import { runCadWorker } from '../../../src/workers/cad/cad_worker_runner.ts';

/** A worker that answers with `answer` (or never) and remembers whether it was ended. */
function fakeWorker(answer: Record<string, unknown> | 'crash' | null) {
  const worker = {
    terminated: false,
    onmessage: null as ((event: MessageEvent) => void) | null,
    onerror: null as ((event: ErrorEvent) => void) | null,
    postMessage() {
      if (answer === 'crash') setTimeout(() => worker.onerror?.({ preventDefault() {} } as ErrorEvent));
      else if (answer) setTimeout(() => worker.onmessage?.({ data: answer } as MessageEvent));
    },
    terminate() {
      worker.terminated = true;
    },
  };
  return worker;
}

// the limit is generous where an answer comes, so that a busy machine does not turn it into a timeout
test.each([
  ['an answer', { bytes: 1 }, { bytes: 1 }, 10_000],
  ['an error answer', { error: 'missing:2' }, 'missing:2', 10_000],
  ['a crashed worker', 'crash' as const, 'worker failed', 10_000],
  ['no answer within the limit', null, 'cadTimeout', 50],
])('%s', async (_what, answer, expected, limit) => {
  const worker = fakeWorker(answer);
  const run = runCadWorker(() => worker as unknown as Worker, {}, [], limit);
  if (typeof expected === 'string') await expect(run).rejects.toThrow(expected);
  else await expect(run).resolves.toEqual(expected);
  expect(worker.terminated).toBe(true);
});

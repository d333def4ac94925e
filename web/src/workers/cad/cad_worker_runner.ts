// Every CAD worker call: one worker per call, ended on its first answer, on abort and when
// the call's time limit passes ("cadTimeout").
import { runWorkerWithin } from '../run_worker.ts';

export function runCadWorker<T>(
  start: () => Worker,
  request: unknown,
  transfer: Transferable[],
  limitMs: number,
  signal?: AbortSignal,
): Promise<T> {
  return runWorkerWithin<T>(start(), request, transfer, { answerMs: limitMs, timeoutText: 'cadTimeout', crashText: 'worker failed', signal });
}

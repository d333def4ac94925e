// One request in, one answer out, in a dedicated worker.

import type { WorkerAnswer } from './cad_worker_requests.ts';

export function answerEachRequest(answer: (data: unknown) => Promise<WorkerAnswer>): void {
  self.addEventListener('message', (event: MessageEvent) => {
    void answer(event.data).then((a) => self.postMessage(a.message, { transfer: a.transfer }));
  });
}

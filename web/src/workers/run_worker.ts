// The page's side of a heavy reader: one request, progress messages, exactly one answer.
// The worker serves one file and is ended after its answer, on failure and on abort.

export interface WorkerLike {
  onmessage: ((event: MessageEvent) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
  postMessage(message: unknown, transfer: Transferable[]): void;
  terminate(): void;
}

export interface WorkerRunOptions {
  onProgress?: (fraction: number) => void;
  signal?: AbortSignal;
  // The kind's failure key for a worker that died without answering.
  crashText: string;
}

export function runWorker<T>(worker: WorkerLike, request: unknown, transfer: Transferable[], options: WorkerRunOptions): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const finish = (settle: () => void) => {
      worker.onmessage = null;
      worker.onerror = null;
      options.signal?.removeEventListener('abort', abort);
      worker.terminate();
      settle();
    };
    const abort = () => finish(() => reject(options.signal!.reason));
    if (options.signal?.aborted) {
      abort();
      return;
    }
    options.signal?.addEventListener('abort', abort);
    worker.onmessage = (event) => {
      const data = event.data as Record<string, unknown>;
      if (typeof data.progress === 'number') options.onProgress?.(data.progress);
      else if (typeof data.error === 'string') finish(() => reject(new Error(data.error as string)));
      else finish(() => resolve(data as T));
    };
    worker.onerror = (event) => {
      event.preventDefault?.();
      finish(() => reject(new Error(options.crashText)));
    };
    worker.postMessage(request, transfer);
  });
}

export interface TimedRunOptions extends WorkerRunOptions {
  answerMs: number;
  // The failure when the worker has not answered within answerMs.
  timeoutText: string;
}

// runWorker with a time limit: a worker that has not answered in time is ended.
export function runWorkerWithin<T>(worker: WorkerLike, request: unknown, transfer: Transferable[], options: TimedRunOptions): Promise<T> {
  const stop = new AbortController();
  const timer = setTimeout(() => stop.abort(new Error(options.timeoutText)), options.answerMs);
  const passOn = () => stop.abort(options.signal!.reason);
  if (options.signal?.aborted) passOn();
  options.signal?.addEventListener('abort', passOn);
  return runWorker<T>(worker, request, transfer, { ...options, signal: stop.signal }).finally(() => {
    clearTimeout(timer);
    options.signal?.removeEventListener('abort', passOn);
  });
}

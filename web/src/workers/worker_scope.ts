// The parts of a dedicated worker's global scope the readers use.
export interface WorkerScope {
  onmessage: ((event: MessageEvent) => void) | null;
  postMessage(message: unknown, transfer?: Transferable[]): void;
}

export const workerScope = (): WorkerScope => globalThis as unknown as WorkerScope;

// One request per worker: later messages are ignored.
export function serveOnce(handle: (data: unknown) => void): void {
  const scope = workerScope();
  scope.onmessage = (event) => {
    scope.onmessage = null;
    handle(event.data);
  };
}

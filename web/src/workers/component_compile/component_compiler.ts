import type { CompiledComponent } from './compile_component';

// Babel takes a while to load, so one worker keeps it between compiles (switching to the
// source and back compiles again) and ends after a minute without work. A compile that is
// given up ends the worker with it: a pathological file never holds the next one up.
const IDLE_MS = 60_000;

let worker: Worker | null = null;
let idleTimer: ReturnType<typeof setTimeout> | undefined;
let nextId = 1;

function endWorker(): void {
  worker?.terminate();
  worker = null;
}

export function compileComponentInWorker(source: string, options: { signal?: AbortSignal } = {}): Promise<CompiledComponent> {
  clearTimeout(idleTimer);
  const current = (worker ??= new Worker(new URL('./component_compile.worker.ts', import.meta.url), { type: 'module' }));
  const id = nextId++;
  return new Promise<CompiledComponent>((resolve, reject) => {
    const settle = (finish: () => void) => {
      current.removeEventListener('message', onMessage);
      current.removeEventListener('error', onError);
      options.signal?.removeEventListener('abort', onAbort);
      finish();
    };
    const onMessage = (event: MessageEvent) => {
      const data = event.data as { id: number; error?: string } & CompiledComponent;
      if (data.id !== id) return;
      settle(() => (data.error !== undefined ? reject(new Error(data.error)) : resolve({ code: data.code, exportNames: data.exportNames })));
      idleTimer = setTimeout(endWorker, IDLE_MS);
    };
    const onError = (event: ErrorEvent) => {
      event.preventDefault();
      if (worker === current) endWorker();
      settle(() => reject(new Error('the compiler stopped')));
    };
    const onAbort = () => {
      if (worker === current) endWorker();
      settle(() => reject(options.signal!.reason));
    };
    if (options.signal?.aborted) return onAbort();
    options.signal?.addEventListener('abort', onAbort);
    current.addEventListener('message', onMessage);
    current.addEventListener('error', onError);
    current.postMessage({ id, source });
  });
}

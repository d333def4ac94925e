// The CAD load's time limit. Its timer fires only between tasks, so a main thread kept busy past
// the limit would still end in "ready"; the load therefore yields between its steps, letting a
// due timer run, and checks the limit itself there as well.
export interface LoadLimit {
  /** Resolves after pending tasks ran; throws "cadTimeout" past the limit, the abort once aborted. */
  slice(): Promise<void>;
  clear(): void;
}

export function startLoadLimit(ms: number, signal: AbortSignal, onTimeout: () => void): LoadLimit {
  const deadline = Date.now() + ms;
  const timer = setTimeout(onTimeout, ms);
  return {
    async slice() {
      await new Promise((resolve) => setTimeout(resolve, 0));
      signal.throwIfAborted();
      if (Date.now() >= deadline) throw new Error('cadTimeout');
    },
    clear: () => clearTimeout(timer),
  };
}

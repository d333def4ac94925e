// Older system web views lack async iteration of ReadableStream, which pdf.js uses to read
// text content; this gives the prototype the standard method where it is missing.

type IterableStream = ReadableStream & { [Symbol.asyncIterator]?: unknown; values?: unknown };

async function* streamValues<T>(this: ReadableStream<T>, options?: { preventCancel?: boolean }): AsyncGenerator<T, void, undefined> {
  const reader = this.getReader();
  let finished = false;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) {
        finished = true;
        return;
      }
      yield value;
    }
  } finally {
    // Leaving the loop early cancels the stream, as the standard method does.
    if (!finished && !options?.preventCancel) await reader.cancel().catch(() => undefined);
    reader.releaseLock();
  }
}

export function installReadableStreamIterator(scope: { ReadableStream?: typeof ReadableStream } = globalThis): void {
  const prototype = scope.ReadableStream?.prototype as IterableStream | undefined;
  if (!prototype || typeof prototype[Symbol.asyncIterator] === 'function') return;
  const method = { configurable: true, writable: true, enumerable: false, value: streamValues };
  Object.defineProperty(prototype, Symbol.asyncIterator, method);
  if (typeof prototype.values !== 'function') Object.defineProperty(prototype, 'values', method);
}

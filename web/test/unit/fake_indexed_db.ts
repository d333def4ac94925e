/// <reference lib="dom" />
// Just enough of IndexedDB for the key-value database: one store per database,
// requests that answer on a later task, and the failures a web view can show.

interface Faults {
  openThrows?: boolean;
  openFails?: boolean;
  openBlocked?: boolean;
  requestsFail?: boolean;
}

type Handler = ((event: Event) => void) | null;

class FakeRequest {
  result: unknown = undefined;
  onsuccess: Handler = null;
  onerror: Handler = null;
  onupgradeneeded: Handler = null;
  onblocked: Handler = null;
}

class FakeTransaction {
  oncomplete: Handler = null;
  onabort: Handler = null;
  onerror: Handler = null;
  constructor(
    private readonly data: Map<string, unknown>,
    private readonly faults: Faults,
  ) {}

  objectStore() {
    const run = (answer: () => unknown) => {
      const request = new FakeRequest();
      setTimeout(() => {
        if (this.faults.requestsFail) {
          request.onerror?.(new Event('error'));
          this.onabort?.(new Event('abort'));
          return;
        }
        request.result = answer();
        request.onsuccess?.(new Event('success'));
        this.oncomplete?.(new Event('complete'));
      });
      return request;
    };
    return {
      get: (key: string) => run(() => structuredClone(this.data.get(key))),
      put: (value: unknown, key: string) => run(() => void this.data.set(key, structuredClone(value))),
      delete: (key: string) => run(() => void this.data.delete(key)),
      getAllKeys: () => run(() => [...this.data.keys()]),
    };
  }
}

export function fakeIndexedDb(faults: Faults = {}): IDBFactory {
  const stores = new Set<string>();
  const data = new Map<string, unknown>();
  return {
    open() {
      if (faults.openThrows) throw new Error('SecurityError');
      const request = new FakeRequest();
      let closed = false;
      const db = {
        objectStoreNames: { contains: (name: string) => stores.has(name) },
        createObjectStore: (name: string) => void stores.add(name),
        transaction: () => {
          if (closed) throw new Error('InvalidStateError');
          return new FakeTransaction(data, faults);
        },
        close: () => void (closed = true),
        onversionchange: null,
      };
      setTimeout(() => {
        if (faults.openFails) return request.onerror?.(new Event('error'));
        if (faults.openBlocked) return request.onblocked?.(new Event('blocked'));
        request.result = db;
        request.onupgradeneeded?.(new Event('upgradeneeded'));
        request.onsuccess?.(new Event('success'));
      });
      return request;
    },
  } as unknown as IDBFactory;
}

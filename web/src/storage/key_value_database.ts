// One IndexedDB object store with out-of-line keys. No operation throws or rejects:
// a failure answers "not done" (undefined, false or null) and the caller goes on
// as if the store were empty or the write had failed.

export interface DatabaseSpec {
  name: string;
  version: number;
  store: string;
}

export interface KeyValueDatabase {
  // The stored value, or undefined when absent or unreadable.
  get(key: string): Promise<unknown>;
  put(key: string, value: unknown): Promise<boolean>;
  delete(key: string): Promise<boolean>;
  // Every key, or null when the store cannot be read.
  keys(): Promise<string[] | null>;
  close(): void;
}

export function pageIndexedDb(): IDBFactory | null {
  try {
    return globalThis.indexedDB ?? null;
  } catch {
    return null;
  }
}

// Opens the database (creating the store on upgrade); null when it cannot be opened or is blocked.
export function openKeyValueDatabase(
  spec: DatabaseSpec,
  factory: IDBFactory | null = pageIndexedDb(),
): Promise<KeyValueDatabase | null> {
  return new Promise((resolve) => {
    if (!factory) return resolve(null);
    try {
      const request = factory.open(spec.name, spec.version);
      request.onupgradeneeded = () => {
        const db = request.result;
        if (!db.objectStoreNames.contains(spec.store)) db.createObjectStore(spec.store);
      };
      request.onsuccess = () => {
        const db = request.result;
        db.onversionchange = () => db.close();
        resolve(keyValueDatabase(db, spec.store));
      };
      request.onerror = () => resolve(null);
      request.onblocked = () => resolve(null);
    } catch {
      resolve(null);
    }
  });
}

function keyValueDatabase(db: IDBDatabase, store: string): KeyValueDatabase {
  // Runs one request; `fallback` answers any failure.
  function run<T>(
    mode: IDBTransactionMode,
    start: (objects: IDBObjectStore) => IDBRequest,
    answer: (request: IDBRequest) => T,
    fallback: T,
  ): Promise<T> {
    return new Promise((resolve) => {
      try {
        const transaction = db.transaction(store, mode);
        const request = start(transaction.objectStore(store));
        // Writes count once they are committed; reads as soon as they answer.
        if (mode === 'readonly') request.onsuccess = () => resolve(answer(request));
        else transaction.oncomplete = () => resolve(answer(request));
        request.onerror = () => resolve(fallback);
        transaction.onabort = () => resolve(fallback);
        transaction.onerror = () => resolve(fallback);
      } catch {
        resolve(fallback);
      }
    });
  }

  return {
    get: (key) => run('readonly', (objects) => objects.get(key), (request) => request.result as unknown, undefined),
    put: (key, value) => run('readwrite', (objects) => objects.put(value, key), () => true, false),
    delete: (key) => run('readwrite', (objects) => objects.delete(key), () => true, false),
    keys: () =>
      run(
        'readonly',
        (objects) => objects.getAllKeys(),
        (request) => (request.result as IDBValidKey[]).filter((key): key is string => typeof key === 'string'),
        null,
      ),
    close: () => {
      try {
        db.close();
      } catch {
        // Already closed.
      }
    },
  };
}

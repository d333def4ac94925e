import type { ArchiveListing } from './archive_reader';

export type ArchiveRequest =
  | { id: number; type: 'open'; bytes: ArrayBuffer; name: string; force?: 'zip' }
  | { id: number; type: 'read'; path: string };

interface Answer {
  id: number;
  listing?: ArchiveListing;
  bytes?: Uint8Array;
  error?: string;
}

const CRASH_TEXT = 'the archive reader stopped';

// The page's side of one archive held open in its own worker. Closing ends the worker, which
// also stops any unpacking still running; unanswered requests then fail.
export class ArchiveSession {
  private readonly worker: Worker;
  private readonly waiting = new Map<number, { resolve(answer: Answer): void; reject(error: Error): void }>();
  private nextId = 1;

  constructor() {
    this.worker = new Worker(new URL('./archive.worker.ts', import.meta.url), { type: 'module' });
    this.worker.onmessage = (event: MessageEvent<Answer>) => {
      const pending = this.waiting.get(event.data.id);
      if (!pending) return;
      this.waiting.delete(event.data.id);
      if (typeof event.data.error === 'string') pending.reject(new Error(event.data.error));
      else pending.resolve(event.data);
    };
    this.worker.onerror = (event) => {
      event.preventDefault();
      this.fail(new Error(CRASH_TEXT));
    };
  }

  // The bytes are handed over, not copied.
  async open(bytes: ArrayBuffer, name: string, force?: 'zip'): Promise<ArchiveListing> {
    const answer = await this.ask({ id: 0, type: 'open', bytes, name, force }, [bytes]);
    return answer.listing!;
  }

  async read(path: string): Promise<Uint8Array> {
    return (await this.ask({ id: 0, type: 'read', path }, [])).bytes!;
  }

  close(): void {
    this.worker.terminate();
    this.fail(new Error(CRASH_TEXT));
  }

  private ask(request: ArchiveRequest, transfer: Transferable[]): Promise<Answer> {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject });
      this.worker.postMessage({ ...request, id }, transfer);
    });
  }

  private fail(error: Error): void {
    for (const pending of this.waiting.values()) pending.reject(error);
    this.waiting.clear();
  }
}

import { createReadStream } from 'node:fs';
import { mkdtemp, open, rm, stat, writeFile } from 'node:fs/promises';
import { createServer, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { answerHeaders, planAnswer, type RangeBehaviour } from './range_answer';

export interface RangeServer {
  // Writes a file into the served folder and answers its URL.
  put(name: string, bytes: Uint8Array | string): Promise<string>;
  // Writes a file chunk by chunk, for files too large to build in memory at once.
  putChunks(name: string, chunks: Iterable<Uint8Array>): Promise<string>;
  url(name: string): string;
  // Where the served file lies on disk.
  path(name: string): string;
  behaviour: RangeBehaviour;
  // Range headers of every request, in order.
  readonly requests: string[];
  close(): Promise<void>;
}

// A loopback HTTP server for files generated at test time in a temporary folder.
export async function startRangeServer(): Promise<RangeServer> {
  const folder = await mkdtemp(join(tmpdir(), 'tiru-range-'));
  const requests: string[] = [];
  const state = { behaviour: 'ranges' as RangeBehaviour, served: new Map<string, number>() };
  const server: Server = createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url ?? '/', 'http://x').pathname.slice(1));
    const range = request.headers.range;
    requests.push(range ?? '');
    const number = state.served.get(name) ?? 0;
    state.served.set(name, number + 1);
    void serve(join(folder, name), range, state.behaviour, number, response);
  });
  // Idle connections stay open until close: a client reusing one as the server drops it
  // would fail the read for no fault of the reader.
  server.keepAliveTimeout = 0;
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${(server.address() as AddressInfo).port}/`;
  const url = (name: string) => base + encodeURIComponent(name);
  return {
    async put(name, bytes) {
      await writeFile(join(folder, name), bytes);
      return url(name);
    },
    async putChunks(name, chunks) {
      const file = await open(join(folder, name), 'w');
      try {
        for (const chunk of chunks) await file.write(chunk);
      } finally {
        await file.close();
      }
      return url(name);
    },
    url,
    path: (name) => join(folder, name),
    get behaviour() {
      return state.behaviour;
    },
    set behaviour(value) {
      state.behaviour = value;
      state.served.clear();
    },
    requests,
    async close() {
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
      await rm(folder, { recursive: true, force: true });
    },
  };
}

async function serve(path: string, range: string | undefined, behaviour: RangeBehaviour, number: number, response: ServerResponse): Promise<void> {
  try {
    const { size } = await stat(path);
    const answer = planAnswer(behaviour, range, size, number);
    response.writeHead(answer.status, answerHeaders(answer, size));
    // Whole answers stream from disk so that large generated files are never held in memory.
    if (answer.status === 200) {
      createReadStream(path).pipe(response);
      return;
    }
    if (answer.status !== 206) {
      response.end();
      return;
    }
    const file = await open(path, 'r');
    try {
      const slice = new Uint8Array(answer.end - answer.start);
      await file.read(slice, 0, slice.length, answer.start);
      response.end(slice);
    } finally {
      await file.close();
    }
  } catch {
    if (!response.headersSent) response.writeHead(404);
    response.end();
  }
}

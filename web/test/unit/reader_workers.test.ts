import { createHash } from 'node:crypto';
import { readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { Worker } from 'node:worker_threads';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { LargeParseMessage } from '../../src/workers/large_parse';
import { runWorker, type WorkerLike } from '../../src/workers/run_worker';
import { binaryStl, binaryStlChunks, plyFile } from '../support/model_files';
import { webRoot } from '../support/reader_bundle';
import { useReaderBundle } from '../support/reader_bundle_setup';
import { startRangeServer, type RangeServer } from '../support/range_server';

class FakeWorker implements WorkerLike {
  onmessage: ((event: MessageEvent) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  posted: Array<{ message: unknown; transfer: Transferable[] }> = [];
  terminated = false;
  postMessage(message: unknown, transfer: Transferable[]) {
    this.posted.push({ message, transfer });
  }
  terminate() {
    this.terminated = true;
  }
  answer(data: unknown) {
    this.onmessage?.({ data } as MessageEvent);
  }
}

describe('running a reader worker', () => {
  test('progress is passed on, the answer resolves and the worker is ended', async () => {
    const worker = new FakeWorker();
    const progress: number[] = [];
    const buffer = new ArrayBuffer(4);
    const run = runWorker(worker, buffer, [buffer], { crashText: 'crashed', onProgress: (f) => progress.push(f) });
    expect(worker.posted).toEqual([{ message: buffer, transfer: [buffer] }]);
    worker.answer({ progress: 0.5 });
    worker.answer({ bytes: 'glb' });
    worker.answer({ bytes: 'a second answer' });
    await expect(run).resolves.toEqual({ bytes: 'glb' });
    expect(progress).toEqual([0.5]);
    expect(worker.terminated).toBe(true);
  });

  test.each([
    ['an error answer rejects with its text', (w: FakeWorker) => w.answer({ error: 'stepEmpty' }), 'stepEmpty'],
    ['a worker that dies rejects with the kind\'s text', (w: FakeWorker) => w.onerror?.({ preventDefault() {} } as ErrorEvent), 'crashed'],
  ])('%s', async (_name, fail, expected) => {
    const worker = new FakeWorker();
    const run = runWorker(worker, null, [], { crashText: 'crashed' });
    fail(worker);
    await expect(run).rejects.toThrow(expected);
    expect(worker.terminated).toBe(true);
  });

  test('an abort ends the worker at once', async () => {
    const worker = new FakeWorker();
    const stop = new AbortController();
    const run = runWorker(worker, null, [], { crashText: 'crashed', signal: stop.signal });
    stop.abort(new Error('left the view'));
    await expect(run).rejects.toThrow('left the view');
    expect(worker.terminated).toBe(true);
  });
});

// The workers as the build ships them.
const bundle = useReaderBundle('workers', { large_parse: 'src/workers/large_parse.worker.ts', step: 'src/workers/step.worker.ts' });
let server: RangeServer;

beforeAll(async () => {
  server = await startRangeServer();
});

afterAll(async () => {
  await server?.close();
});

const sha = (bytes: Uint8Array) => createHash('sha256').update(bytes).digest('hex');

test('the importer\'s WebAssembly ships unmodified as an asset file of its own', async () => {
  const assets = await readdir(join(bundle.outDir, 'assets'));
  const wasm = assets.filter((name) => name.endsWith('.wasm'));
  expect(wasm).toHaveLength(1);
  const shipped = await readFile(join(bundle.outDir, 'assets', wasm[0]!));
  const original = await readFile(join(webRoot, 'node_modules/occt-import-js/dist/occt-import-js.wasm'));
  expect(sha(shipped)).toBe(sha(original));
  expect(await readFile(join(bundle.outDir, 'step.js'), 'utf8')).toContain(wasm[0]);
});

// A dedicated worker's message functions over a worker thread; messages that arrive
// before the module has loaded wait for it, as a browser's would.
const bootstrap = (bundle: string) => `
const { parentPort } = require('node:worker_threads');
globalThis.postMessage = (message, transfer) => parentPort.postMessage(message, transfer);
const early = [];
parentPort.on('message', (data) => (globalThis.onmessage ? globalThis.onmessage({ data }) : early.push(data)));
import(${JSON.stringify(pathToFileURL(bundle).href)}).then(() => {
  for (const data of early.splice(0)) globalThis.onmessage?.({ data });
});
`;

function runLargeParse(request: unknown): { messages: Promise<LargeParseMessage[]>; worker: Worker } {
  const worker = new Worker(bootstrap(join(bundle.outDir, 'large_parse.js')), { eval: true });
  const messages = new Promise<LargeParseMessage[]>((resolve, reject) => {
    const seen: LargeParseMessage[] = [];
    worker.on('message', (message: LargeParseMessage) => {
      seen.push(message);
      if (!('progress' in message)) resolve(seen);
    });
    worker.on('error', reject);
    worker.on('exit', () => resolve(seen));
  });
  worker.postMessage(request);
  return { messages: messages.finally(() => worker.terminate()), worker };
}

describe('large-file worker', { timeout: 60_000 }, () => {
  test('answers whole-percent progress, then the parts', async () => {
    server.behaviour = 'ranges';
    const count = 60_000;
    const url = await server.putChunks('worker.stl', binaryStlChunks(count));
    const messages = await runLargeParse({ url, size: 84 + 50 * count, format: 'stl' }).messages;
    const progress = messages.flatMap((m) => ('progress' in m ? [m.progress] : []));
    expect(progress.length).toBeGreaterThan(0);
    expect(progress.length).toBeLessThanOrEqual(101);
    expect(progress).toEqual([...progress].sort((a, b) => a - b));
    const last = messages.at(-1)!;
    expect('result' in last && last.result.triangles).toBe(count);
    expect('result' in last && last.result.parts[0]!.positions).toBeInstanceOf(Float32Array);
  });

  test.each([
    ['a point cloud', 'ranges', 'ply', plyFile({ vertices: [{ x: 0, y: 0, z: 0 }], faces: [] }, 'ascii'), 'model3dInvalid'],
    ['a server error', 'error', 'stl', binaryStl([[0, 0, 0, 1, 0, 0, 0, 1, 0]]), 'model3dReadFailed'],
  ] as const)('%s answers its failure key', async (name, behaviour, format, bytes, key) => {
    server.behaviour = behaviour;
    const url = await server.put(`worker-${name}`, bytes);
    const messages = await runLargeParse({ url, size: bytes.length, format }).messages;
    expect(messages.at(-1)).toEqual({ error: key });
  });

  test('an unreachable server answers the network failure', async () => {
    const messages = await runLargeParse({ url: 'http://127.0.0.1:1/none', size: 10, format: 'obj' }).messages;
    expect(messages.at(-1)).toEqual({ error: expect.any(String) });
    expect(messages.at(-1)).not.toEqual({ error: 'model3dInvalid' });
  });
});

import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { parseLargeModel } from '../../src/workers/large_parse';
import { ModelFailure } from '../../src/workers/model_failure';
import { readRanges } from '../../src/workers/ranged_reader';
import { readUrlBounded } from '../../src/workers/read_bounded';
import { binaryStl, binaryStlChunks, plyFile, text } from '../support/model_files';
import type { RangeBehaviour } from '../support/range_answer';
import { startRangeServer, type RangeServer } from '../support/range_server';

let server: RangeServer;
beforeAll(async () => {
  server = await startRangeServer();
});
afterAll(() => server.close());

const file = Uint8Array.from({ length: 100 }, (_, i) => i);

async function readAll(url: string, size: number, pieceBytes: number, signal?: AbortSignal) {
  const pieces: Uint8Array[] = [];
  const progress: number[] = [];
  await readRanges(url, size, (piece) => pieces.push(piece.slice()), { pieceBytes, onProgress: (f) => progress.push(f), signal });
  return { bytes: Uint8Array.from(pieces.flatMap((piece) => [...piece])), pieces, progress };
}

async function failureOf(work: Promise<unknown>): Promise<string> {
  try {
    await work;
    return 'no failure';
  } catch (error) {
    return error instanceof ModelFailure ? error.key : String(error);
  }
}

describe('ranged reader', { timeout: 60_000 }, () => {
  test('pieces arrive in file order and cover the file exactly', async () => {
    server.behaviour = 'ranges';
    const url = await server.put('hundred.bin', file);
    server.requests.length = 0;
    const { bytes, pieces, progress } = await readAll(url, 100, 7);
    expect(bytes).toEqual(file);
    expect(pieces.map((p) => p.length)).toEqual([...Array(14).fill(7), 2]);
    expect(server.requests[0]).toBe('bytes=0-6');
    expect([...server.requests].sort()).toEqual(Array.from({ length: 15 }, (_, i) => `bytes=${i * 7}-${Math.min(i * 7 + 6, 99)}`).sort());
    expect(progress.at(-1)).toBe(1);
    expect(progress).toEqual([...progress].sort((a, b) => a - b));
  });

  test('a first answer of 200 is taken as the whole file', async () => {
    server.behaviour = 'whole';
    const url = await server.put('whole.bin', file);
    expect((await readAll(url, 100, 7)).bytes).toEqual(file);
  });

  test.each<[string, RangeBehaviour, number]>([
    ['a later answer of 200', 'whole-later', 100],
    ['a short piece', 'short', 100],
    ['a server error', 'error', 100],
    ['a file shorter than announced', 'ranges', 120],
    ['a whole answer longer than announced', 'whole', 90],
    ['a whole answer shorter than announced', 'whole', 110],
  ])('%s fails with model3dReadFailed', async (_name, behaviour, size) => {
    server.behaviour = behaviour;
    const url = await server.put(`${behaviour}-${size}.bin`, file);
    expect(await failureOf(readAll(url, size, 7))).toBe('model3dReadFailed');
  });

  test('a missing file fails', async () => {
    server.behaviour = 'ranges';
    expect(await failureOf(readAll(server.url('missing.bin'), 100, 7))).toBe('model3dReadFailed');
  });

  test('an empty file needs no request', async () => {
    server.requests.length = 0;
    expect((await readAll(server.url('nothing'), 0, 7)).bytes).toEqual(new Uint8Array(0));
    expect(server.requests).toEqual([]);
  });

  test('an abort stops the reading', async () => {
    server.behaviour = 'ranges';
    const url = await server.put('abort.bin', file);
    const stop = new AbortController();
    stop.abort();
    expect(await failureOf(readAll(url, 100, 7, stop.signal))).toMatch(/abort/i);
  });
});

describe('large model reading over ranges', { timeout: 60_000 }, () => {
  test('records split across pieces of a few bytes, over HTTP', async () => {
    server.behaviour = 'ranges';
    const model = { vertices: [{ x: 0, y: 0, z: 0 }, { x: 1, y: 0, z: 0 }, { x: 0, y: 1, z: 0 }], faces: [[0, 1, 2]] };
    const ply = plyFile(model, 'binary_big_endian');
    const url = await server.put('small.ply', ply);
    const result = await parseLargeModel({ url, size: ply.length, format: 'ply' }, { pieceBytes: 5 });
    expect(Array.from(result.parts[0]!.index!)).toEqual([0, 1, 2]);
  });

  test('a binary STL of 2,500,000 triangles gives parts of 1,000,000, 1,000,000 and 500,000', async () => {
    server.behaviour = 'ranges';
    const url = await server.putChunks('large.stl', binaryStlChunks(2_500_000));
    const progress: number[] = [];
    const result = await parseLargeModel({ url, size: 84 + 50 * 2_500_000, format: 'stl' }, { onProgress: (f) => progress.push(f) });
    expect(result.parts.map((part) => part.triangles)).toEqual([1_000_000, 1_000_000, 500_000]);
    expect(result.parts.map((part) => part.positions.length)).toEqual([9_000_000, 9_000_000, 4_500_000]);
    expect(result.parts[2]!.bounds).toEqual({ min: [2_000_000, 0, 0], max: [2_499_999, 2, 0] });
    expect(result.bounds).toEqual({ min: [0, 0, 0], max: [2_499_999, 2, 0] });
    expect(result.triangles).toBe(2_500_000);
    expect(progress.at(-1)).toBe(1);
  }, 180_000);

  test('a piece past the announced size fails', async () => {
    server.behaviour = 'whole';
    const stl = binaryStl([[0, 0, 0, 1, 0, 0, 0, 1, 0]]);
    const url = await server.put('more.stl', stl);
    expect(await failureOf(parseLargeModel({ url, size: stl.length - 10, format: 'stl' }))).toBe('model3dReadFailed');
  });
});

describe('readBounded', { timeout: 60_000 }, () => {
  const texts = { read: 'readText', size: 'sizeText' };

  test.each([
    ['a file one byte over the limit', 1001, 1000, 'sizeText'],
    ['a file at the limit', 1000, 1000, 1000],
    ['an empty file', 0, 1000, 0],
  ])('%s', async (_name, length, limit, expected) => {
    server.behaviour = 'ranges';
    const url = await server.put(`bounded-${length}`, new Uint8Array(length).fill(1));
    const answer = await readUrlBounded(url, limit, new AbortController().signal, texts).then(
      (bytes) => bytes.length,
      (error: Error) => error.message,
    );
    expect(answer).toBe(expected);
  });

  test('a failed response gives the read text', async () => {
    await expect(readUrlBounded(server.url('absent'), 1000, new AbortController().signal, texts)).rejects.toThrow('readText');
  });

  test('a large file stops soon after the limit', async () => {
    server.behaviour = 'ranges';
    const url = await server.putChunks('bounded-large', binaryStlChunks(400_000));
    await expect(readUrlBounded(url, 100_000, new AbortController().signal, texts)).rejects.toThrow('sizeText');
  });

  test('an aborted read rejects', async () => {
    const url = await server.put('bounded-abort', text('x'));
    const stop = new AbortController();
    stop.abort();
    await expect(readUrlBounded(url, 10, stop.signal, texts)).rejects.toThrow(/abort/i);
  });
});

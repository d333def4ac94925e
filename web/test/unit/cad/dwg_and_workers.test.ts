import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { beforeAll, describe, expect, test } from 'vitest';
import { cadReaderOver, type CadReader } from '../../../src/workers/cad/cad_reader.ts';
import { answerConvert, answerEdit } from '../../../src/workers/cad/cad_worker_requests.ts';
import type { DwgLibrary } from '../../../src/workers/cad/dwg_library.ts';
import { loadCadReaderModule } from './cad_test_support.ts';

const NONE = '\u0000';
const libraryFolder = fileURLToPath(new URL('../../../node_modules/@mlightcad/libredwg-web/wasm/', import.meta.url));

let realLibrary: Promise<DwgLibrary> | undefined;
function libreDwg(): Promise<DwgLibrary> {
  realLibrary ??= import(/* @vite-ignore */ join(libraryFolder, 'libredwg-web.js')).then(
    (m: { default: (o: object) => Promise<DwgLibrary> }) => m.default({ wasmBinary: readFileSync(join(libraryFolder, 'libredwg-web.wasm')) }),
  );
  return realLibrary;
}

/** A stand-in for LibreDWG that answers a fixed code and, below 128, writes `dxf`. */
function libraryAnswering(code: number, dxf: Uint8Array): DwgLibrary {
  const files = new Map<string, Uint8Array>();
  return {
    FS: {
      writeFile: (path, data) => void files.set(path, data),
      readFile: (path) => files.get(path)!,
      analyzePath: (path) => ({ exists: files.has(path) }),
      unlink: (path) => void files.delete(path),
    },
    dwg_write_dxf: (_input, output) => {
      if (code < 128) files.set(output, dxf);
      return code;
    },
  };
}

const neverLoaded = (): Promise<DwgLibrary> => Promise.reject(new Error('the DWG library was loaded'));
const header = (text: string, size: number, fill = 0) => {
  const bytes = new Uint8Array(size).fill(fill);
  bytes.set(new TextEncoder().encode(text));
  return bytes;
};
const sampleDxf = new TextEncoder().encode('  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n  5\n2F\n  1\nold\n  0\nENDSEC\n  0\nEOF\n');

let dxfModule: Awaited<ReturnType<typeof loadCadReaderModule>>;
beforeAll(async () => {
  dxfModule = await loadCadReaderModule();
}, 60_000);
const readerWith = (library: () => Promise<DwgLibrary>): CadReader => cadReaderOver(async () => dxfModule, library);

describe('DWG checks before the library', () => {
  test.each([
    ['31 bytes starting with AC10', header('AC1015', 31), 'Invalid DWG header'],
    ['not starting with AC10', header('AC2015', 64), 'Invalid DWG header'],
    ['empty', new Uint8Array(0), 'Invalid DWG header'],
    ['over 64 MiB', header('AC1015', 67_108_865), 'Drawing exceeds the 64 MiB limit'],
  ])('%s', async (_name, bytes, error) => {
    const reader = readerWith(neverLoaded);
    await expect(reader.decodeDwg(bytes)).rejects.toThrow(error);
    await expect(reader.listTexts(bytes, true)).rejects.toThrow(error);
    await expect(reader.applyTextEdits(bytes, true, [])).rejects.toThrow(error);
  });
});

describe('LibreDWG on damaged drawings', () => {
  const noise = (seed: number, size: number) => {
    const bytes = new Uint8Array(size);
    let x = seed;
    for (let i = 0; i < size; i++) bytes[i] = (x = (x * 1103515245 + 12345) >>> 0) >>> 24;
    return bytes;
  };
  test.each([
    ['32 bytes reach the library', header('AC1015', 32)],
    ...['AC1012', 'AC1014', 'AC1015', 'AC1018', 'AC1021', 'AC1024', 'AC1027', 'AC1032'].map(
      (version, i): [string, Uint8Array] => {
        const bytes = noise(i + 1, 8192);
        bytes.set(new TextEncoder().encode(version));
        return [`${version} header over noise`, bytes];
      },
    ),
  ])('%s: fails with the library code', async (_name, bytes) => {
    await expect(readerWith(libreDwg).decodeDwg(bytes)).rejects.toThrow(/^DWG read failed \(code \d+\)$/);
  }, 60_000);
});

describe('DWG return codes', () => {
  test.each([
    [0, 'converted'],
    [4, 'converted'],
    [127, 'converted'],
    [128, 'DWG read failed (code 128)'],
    [2048, 'DWG read failed (code 2048)'],
  ])('code %i: %s', async (code, outcome) => {
    const reader = readerWith(async () => libraryAnswering(code, sampleDxf));
    const result = reader.decodeDwg(header('AC1032', 64));
    if (outcome === 'converted') await expect(result).resolves.toEqual(sampleDxf);
    else await expect(result).rejects.toThrow(outcome);
  });

  test('a DWG lists the texts of its conversion', async () => {
    const json = await readerWith(async () => libraryAnswering(0, sampleDxf)).listTexts(header('AC1032', 64), true);
    expect(JSON.parse(json)).toMatchObject([{ h: '2F', v: 'old' }]);
  });

  test.each([
    ['AC1032', '2018 (AC1032)'],
    ['AC1015', '2000 (AC1015)'],
    ['AC1099', 'AC1099'],
  ])('DWG %s is never written', async (version, named) => {
    await expect(readerWith(neverLoaded).applyTextEdits(header(version, 64), true, ['2F', 'x', NONE])).rejects.toThrow(
      `DWG text edits are not supported: nothing here writes DWG ${named} in its own format`,
    );
  });
});

describe('worker answers', () => {
  test('convert answers the DXF as a transferred buffer', async () => {
    const answer = await answerConvert(readerWith(async () => libraryAnswering(0, sampleDxf)), header('AC1018', 64).buffer);
    const bytes = answer.message.bytes as ArrayBuffer;
    expect(new Uint8Array(bytes)).toEqual(sampleDxf);
    expect(answer.transfer).toEqual([bytes]);
  });

  test.each([
    ['a short DWG', header('AC1018', 8).buffer, 'Invalid DWG header'],
    ['no bytes', 'text', 'The request holds no drawing bytes'],
  ])('convert of %s answers its error', async (_name, data, error) => {
    expect((await answerConvert(readerWith(neverLoaded), data)).message).toEqual({ error });
  });

  test('list answers the JSON text', async () => {
    const answer = await answerEdit(readerWith(neverLoaded), { op: 'list', bytes: sampleDxf.slice().buffer, dwg: false });
    expect(JSON.parse(answer.message.json as string)).toMatchObject([{ h: '2F', k: 'text', v: 'old' }]);
  });

  test.each([
    ['a flat list', ['2F', 'new', NONE]],
    ['triples', [['2F', 'new', NONE]]],
  ])('apply of %s answers the file and its own copy to show', async (_name, edits) => {
    const answer = await answerEdit(readerWith(neverLoaded), { op: 'apply', bytes: sampleDxf.slice(), dwg: false, edits });
    const { file, dxf } = answer.message as { file: ArrayBuffer; dxf: ArrayBuffer };
    expect(new TextDecoder().decode(file)).toContain('\nnew\n');
    expect(new Uint8Array(dxf)).toEqual(new Uint8Array(file));
    expect(dxf).not.toBe(file);
    expect(answer.transfer).toEqual([file, dxf]);
  });

  test.each([
    ['missing target', { op: 'apply', bytes: sampleDxf.slice(), dwg: false, edits: ['30', 'x', NONE] }, 'missing:1'],
    ['edits not a list', { op: 'apply', bytes: sampleDxf.slice(), dwg: false, edits: 'x' }, 'bad edits'],
    ['DWG apply', { op: 'apply', bytes: header('AC1027', 64), dwg: true, edits: [] }, 'DWG text edits are not supported: nothing here writes DWG 2013 (AC1027) in its own format'],
  ])('%s answers its error', async (_name, request, error) => {
    expect((await answerEdit(readerWith(neverLoaded), request as never)).message).toEqual({ error });
  });
});

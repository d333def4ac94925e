import { describe, expect, test } from 'vitest';
import {
  LARGE_PACKAGE_BYTES,
  loadOfficeSource,
  officeMediaUrl,
  RANGE_PIECE_BYTES,
  type OfficeSourceServices,
} from '../../src/views/office/office_package_source';

interface Stub {
  services: OfficeSourceServices;
  calls: string[];
}

// A package on disk known by its size alone; reads answer small stand-in pieces.
function stub(size: number, options: { fingerprints?: string[]; status?: number; inApplication?: boolean } = {}): Stub {
  const calls: string[] = [];
  const fingerprints = [...(options.fingerprints ?? ['fp'])];
  const services: OfficeSourceServices = {
    inApplication: options.inApplication ?? true,
    fileSize: async (path) => (calls.push(`stat ${path}`), size),
    fingerprint: async () => (calls.push('fingerprint'), fingerprints.length > 1 ? fingerprints.shift()! : fingerprints[0]!),
    readIndex: async () => (calls.push('index'), Uint8Array.from([1, 2]).buffer),
    readRange: async (_path, offset, length) => (calls.push(`range ${offset} ${length}`), new ArrayBuffer(length)),
    fileUrl: (path) => `asset://localhost/${encodeURIComponent(path)}`,
    fetch: async (url, init) => {
      calls.push(`fetch ${url} ${init.cache}`);
      return new Response(Uint8Array.from([9, 9, 9]), { status: options.status ?? 200 });
    },
  };
  return { services, calls };
}

describe('which road a package takes', () => {
  test.each([
    ['/d/Big.DOCX', LARGE_PACKAGE_BYTES, 'whole'],
    ['/d/Big.DOCX', LARGE_PACKAGE_BYTES + 1, 'skeleton'],
    ['/d/book.xlsm', LARGE_PACKAGE_BYTES + 1, 'skeleton'],
    ['/d/deck.pptx', LARGE_PACKAGE_BYTES * 2, 'whole'],
    ['/d/old.xls', LARGE_PACKAGE_BYTES * 2, 'whole'],
    ['/d/list.csv', LARGE_PACKAGE_BYTES * 2, 'whole'],
  ])('%s of %d bytes: %s', async (path, size, road) => {
    const { services, calls } = stub(size);
    const source = await loadOfficeSource({ path, generation: 3 }, services);
    expect(source.mediaUrl !== undefined).toBe(road === 'skeleton');
    expect(source.original === null).toBe(road === 'skeleton');
    expect(calls.includes('index')).toBe(road === 'skeleton');
  });

  test('outside the program even a large package is read whole', async () => {
    const { services, calls } = stub(LARGE_PACKAGE_BYTES * 2, { inApplication: false });
    await loadOfficeSource({ path: '/d/a.docx', generation: 1 }, services);
    expect(calls).toEqual(['fetch asset://localhost/%2Fd%2Fa.docx?tiru-revision=1 no-store']);
  });
});

test('given draft bytes, nothing is called and the bytes are a copy', async () => {
  const { services, calls } = stub(LARGE_PACKAGE_BYTES * 2);
  const draft = Uint8Array.from([5, 6, 7]);
  const source = await loadOfficeSource({ path: '/d/a.docx', generation: 2, sourceBytes: draft }, services);
  draft[0] = 0;
  expect([...source.bytes]).toEqual([5, 6, 7]);
  expect(source.original).toBe(source.bytes);
  await expect(source.readOriginal()).resolves.toBe(source.bytes);
  expect(calls).toEqual([]);
});

describe('the whole-file road', () => {
  test.each([
    [0, 'asset://localhost/%2Fd%2Fa.docx'],
    [4, 'asset://localhost/%2Fd%2Fa.docx?tiru-revision=4'],
  ])('generation %d asks for %s without caching', async (generation, url) => {
    const { services, calls } = stub(10);
    const source = await loadOfficeSource({ path: '/d/a.docx', generation }, services);
    expect(calls.at(-1)).toBe(`fetch ${url} no-store`);
    expect([...source.bytes]).toEqual([9, 9, 9]);
  });

  test('a failed reply names its status', async () => {
    const { services } = stub(10, { status: 404 });
    await expect(loadOfficeSource({ path: '/d/a.docx', generation: 1 }, services)).rejects.toThrow('Office read failed: 404');
  });
});

// Scaled down 2^20 times, so that no test holds hundreds of megabytes.
const sizes = { large: LARGE_PACKAGE_BYTES >> 20, piece: RANGE_PIECE_BYTES >> 20 };

describe('reading the original of a large package', () => {
  const size = sizes.large + sizes.piece * 2 + 5;

  test('pieces of 8 MiB one after another, the last only the remainder', async () => {
    const { services, calls } = stub(size);
    const source = await loadOfficeSource({ path: '/d/a.docx', generation: 1 }, services, sizes);
    calls.length = 0;
    const whole = await source.readOriginal();
    expect(whole.length).toBe(size);
    const ranges = calls.filter((call) => call.startsWith('range'));
    expect(ranges.length).toBe(Math.ceil(size / sizes.piece));
    expect(ranges.at(-1)).toBe(`range ${size - 5} 5`);
    expect(calls[0]).toBe('fingerprint');
    expect(calls.at(-1)).toBe('fingerprint');
  });

  test.each([
    ['before any piece', ['fp', 'other'], 0],
    ['after the pieces', ['fp', 'fp', 'other'], Math.ceil(size / sizes.piece)],
  ])('a file changed %s fails with the changed-source text', async (_when, fingerprints, pieces) => {
    const { services, calls } = stub(size, { fingerprints });
    const source = await loadOfficeSource({ path: '/d/a.docx', generation: 1, changedMessage: 'Reopen it' }, services, sizes);
    await expect(source.readOriginal()).rejects.toThrow('Reopen it');
    expect(calls.filter((call) => call.startsWith('range')).length).toBe(pieces);
  });

  test('without a message the change is "Source changed"', async () => {
    const { services } = stub(size, { fingerprints: ['fp', 'other'] });
    const source = await loadOfficeSource({ path: '/d/a.docx', generation: 1 }, services, sizes);
    await expect(source.readOriginal()).rejects.toThrow('Source changed');
  });
});

test.each([
  ['word/media/image1.png', 7, 'office://localhost/2f642f612e646f6378.776f72642f6d656469612f696d616765312e706e67?revision=7'],
  ['/word/media/image1.png', 7, 'office://localhost/2f642f612e646f6378.776f72642f6d656469612f696d616765312e706e67?revision=7'],
  ['xl/media/a.png', 0, 'office://localhost/2f642f612e646f6378.786c2f6d656469612f612e706e67?revision=0'],
])('the office URL of %s at generation %d', (member, generation, url) => {
  expect(officeMediaUrl('/d/a.docx', member, generation)).toBe(url);
});

test('a package path outside ASCII is hex of its UTF-8 bytes', () => {
  expect(officeMediaUrl('/文.docx', 'word/media/a', 1)).toMatch(/^office:\/\/localhost\/2fe696872e646f6378\.776f/);
});

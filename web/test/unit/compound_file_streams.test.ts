import * as CFB from 'cfb';
import { expect, test } from 'vitest';
import { readCompoundFileStreams } from '../../src/workers/compound_file_streams';
import { brokenChains, damagedCopies } from '../support/damaged_files';

function pattern(length: number, seed: number): Uint8Array {
  const bytes = new Uint8Array(length);
  for (let i = 0; i < length; i++) bytes[i] = (i * 31 + seed) & 0xff;
  return bytes;
}

function compoundFile(streams: Record<string, Uint8Array>): Uint8Array {
  const container = CFB.utils.cfb_new();
  for (const [name, content] of Object.entries(streams)) CFB.utils.cfb_add(container, name, content);
  // Node's Buffer keeps the writer fast on large streams.
  return new Uint8Array(CFB.write(container, { type: 'buffer' }) as Buffer);
}

const sameBytes = (a: Uint8Array | null, b: Uint8Array) => a !== null && Buffer.compare(a, b) === 0;

// 9 MB needs more FAT sectors than the header lists, so the DIFAT chain is walked too.
test.each([
  ['small streams in the mini stream', { 'Current User': pattern(60, 1), Other: pattern(4095, 2) }],
  ['a stream at the cut-off and a large one', { Edge: pattern(4096, 3), WordDocument: pattern(300_000, 4) }],
  ['a stream beyond the header FAT list', { Big: pattern(9 * 1024 * 1024, 5), Small: pattern(10, 6) }],
])('%s read back as written', { timeout: 30_000 }, (_name, streams) => {
  const container = readCompoundFileStreams(compoundFile(streams))!;
  for (const [name, content] of Object.entries(streams)) expect(sameBytes(container.stream(name.toLowerCase()), content), name).toBe(true);
  expect(container.stream('Missing')).toBeNull();
});

test('damaged files read as null or short streams, never as an exception or a hang', { timeout: 20_000 }, () => {
  const file = compoundFile({ Long: pattern(20_000, 7), Short: pattern(100, 8) });
  for (const damaged of [...damagedCopies(file), ...brokenChains(file)]) {
    const container = readCompoundFileStreams(damaged);
    for (const name of ['Long', 'Short']) expect((container?.stream(name)?.length ?? 0) <= 20_000).toBe(true);
  }
  expect(readCompoundFileStreams(file.subarray(0, 100))).toBeNull();
});

// The archive listing and the RAW preview scan against their floors, in Node (see
// web/test/unit/bench.archive.config.ts for how to run it):
// - a generated 200 MB ZIP of 20,000 stored members: our listing against JSZip's loadAsync alone
//   and against `unzip -l` on the same file. The two in-process readers take turns, three rounds
//   each, and the medians are shown: whichever ran first alone paid the warm-up of the shared
//   code and its heap for both;
// - bombs at the real caps: a gzip of 10 GB of zeros (stops at 1 GiB) and a ZIP member that declares
//   1 KB and inflates to 2 GB (stops at 64 MiB);
// - a generated 60 MB RAW-like file with two embedded JPEGs: the scan against a plain search for
//   FF D8 FF, the least any scan has to do.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openArchive } from '../web/src/workers/archive/archive_reader.ts';
import { loadZip } from '../web/src/workers/archive/zip_members.ts';
import { findEmbeddedJpeg } from '../web/src/workers/preview/raw_scan.ts';
import { deflatedZeroMebibytes, gzipAround } from '../web/test/support/archive_files.ts';
import { cjpeg } from '../web/test/support/jpeg_files.ts';
import { concat, rawZip } from '../web/test/support/zip_files.ts';
import { noise } from '../web/test/support/noise_bytes.ts';

const MEMBERS = 20_000;
const MEMBER_BYTES = 10_000;
const RAW_BYTES = 60 * 1024 * 1024;

async function measure<T>(run: () => T | Promise<T>): Promise<{ ms: number; heapMb: number; result: T }> {
  globalThis.gc?.();
  const before = process.memoryUsage().heapUsed;
  const start = performance.now();
  const result = await run();
  return { ms: performance.now() - start, heapMb: (process.memoryUsage().heapUsed - before) / 2 ** 20, result };
}

async function medianOfTurns<A, B>(rounds: number, first: () => Promise<A>, second: () => Promise<B>) {
  const runs: { first: Awaited<ReturnType<typeof measure<A>>>[]; second: Awaited<ReturnType<typeof measure<B>>>[] } = { first: [], second: [] };
  for (let round = 0; round < rounds; round++) {
    runs.first.push(await measure(first));
    runs.second.push(await measure(second));
  }
  const median = <T extends { ms: number }>(list: T[]) => [...list].sort((a, b) => a.ms - b.ms)[Math.floor(list.length / 2)]!;
  return { first: median(runs.first), second: median(runs.second) };
}

test('archive listing and RAW scan against their floors', async () => {
  const member = noise(MEMBER_BYTES, 1);
  const zip = rawZip(Array.from({ length: MEMBERS }, (_, i) => ({ name: `folder${i % 100}/member${i}.bin`, data: member, method: 0 as const, declaredSize: MEMBER_BYTES })));
  const dir = mkdtempSync(join(tmpdir(), 'tiru-archive-bench-'));
  try {
    writeFileSync(join(dir, 'big.zip'), zip);
    const { first: ours, second: jszip } = await medianOfTurns(3, () => openArchive(zip, 'big.zip'), () => loadZip(zip));
    const unzip = await measure(() => execFileSync('unzip', ['-l', join(dir, 'big.zip')], { maxBuffer: 64 * 2 ** 20 }).length);
    console.log(`ZIP ${(zip.length / 2 ** 20).toFixed(0)} MB, ${MEMBERS} members`);
    console.log(`  ours:         ${ours.ms.toFixed(0)} ms, heap +${ours.heapMb.toFixed(1)} MB, ${ours.result.entries.length} entries`);
    console.log(`  JSZip alone:  ${jszip.ms.toFixed(0)} ms, heap +${jszip.heapMb.toFixed(1)} MB`);
    console.log(`  unzip -l:     ${unzip.ms.toFixed(0)} ms (a separate process)`);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }

  const gzipBomb = gzipAround(deflatedZeroMebibytes(10 * 1024));
  const gzipStop = await measure(() => openArchive(gzipBomb, 'bomb.gz').catch((error: Error) => error.message));
  const zipBomb = rawZip([{ name: 'bomb.txt', data: deflatedZeroMebibytes(2048), method: 8, declaredSize: 1024 }]);
  const zipStop = await measure(async () => (await openArchive(zipBomb, 'bomb.zip')).read('bomb.txt').catch((error: Error) => error.message));
  console.log('Bombs');
  console.log(`  gzip of 10 GB (${(gzipBomb.length / 2 ** 20).toFixed(0)} MB): ${gzipStop.ms.toFixed(0)} ms, heap +${gzipStop.heapMb.toFixed(1)} MB, ${String(gzipStop.result)}`);
  console.log(`  ZIP member of 2 GB (${(zipBomb.length / 2 ** 20).toFixed(0)} MB): ${zipStop.ms.toFixed(0)} ms, heap +${zipStop.heapMb.toFixed(1)} MB, ${String(zipStop.result)}`);

  const raw = concat([noise(RAW_BYTES / 2, 2), cjpeg(160, 120), noise(RAW_BYTES / 2, 3), cjpeg(640, 480, [], 4)]);
  const scan = await measure(() => findEmbeddedJpeg(raw));
  const floor = await measure(() => {
    let starts = 0;
    for (let at = raw.indexOf(0xff); at >= 0 && at + 2 < raw.length; at = raw.indexOf(0xff, at + 1)) {
      if (raw[at + 1] === 0xd8 && raw[at + 2] === 0xff) starts++;
    }
    return starts;
  });
  console.log(`RAW ${(raw.length / 2 ** 20).toFixed(0)} MB`);
  console.log(`  scan:         ${scan.ms.toFixed(0)} ms, preview ${scan.result ? `${scan.result.width}×${scan.result.height}` : 'none'}`);
  console.log(`  FF D8 FF only: ${floor.ms.toFixed(0)} ms, ${floor.result} starts`);
});

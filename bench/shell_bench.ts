// The shell against the floor of its web view, on the end-to-end harness (see
// web/test/e2e/bench.config.ts for how to run it):
// - start-up: process start to the page's first script (its module scripts have run when
//   DOMContentLoaded begins), the program against a minimal WebKitGTK window that loads a
//   page with one module script from a custom scheme;
// - invoke round trip: a no-op command, a 16 MiB raw reply, a 16 MiB raw request body (read in pieces,
//   answered with the decoder's refusal), and the slowest no-op while 30 MiB bodies are arriving;
// - byte arguments: write_binary_file of 16 MiB with the bytes sent after the JSON, against the same
//   bytes as a JSON array of numbers.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { buildDir, shippedProgram, startProgram, testProgram } from '../web/test/e2e/program.ts';

const runs = Number(process.env.TIRU_BENCH_RUNS ?? 7);

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
}

async function startupMs(program: string, browserName?: string): Promise<number> {
  const running = await startProgram(program, browserName);
  try {
    const firstScript = await running.driver.executeAsyncScript<number>(`
      const done = arguments[0];
      const ready = () => done(performance.timing.domContentLoadedEventStart);
      if (performance.timing.domContentLoadedEventStart) ready();
      else document.addEventListener('DOMContentLoaded', ready);`);
    return firstScript - running.startedAtMs();
  } finally {
    await running.dispose();
  }
}

interface Trips {
  noop: number;
  raw16: number;
  upload16: number;
  noopDuringUpload: number;
  partsWrite16: number;
  arrayWrite16: number;
}

async function roundTrips(): Promise<Trips> {
  const running = await startProgram(testProgram);
  const folder = mkdtempSync(join(tmpdir(), 'tiru-bench-bytes-'));
  try {
    // A 16 MiB write as an array of numbers alone takes seconds: more than the driver's usual 30 s in all.
    await running.driver.manage().setTimeouts({ script: 1_800_000 });
    return await running.driver.executeAsyncScript(`
      const [folder, done] = arguments;
      const post = (command, args) => window.__TIRU_IPC__.post(command, JSON.stringify(args), 'application/json');
      const median = (v) => v.sort((a, b) => a - b)[Math.floor(v.length / 2)];
      (async () => {
        const noop = [];
        for (let i = 0; i < 300; i++) {
          const t = performance.now();
          await (await post('take_pending_open', {})).json();
          noop.push(performance.now() - t);
        }
        const raw = [];
        for (let i = 0; i < 10; i++) {
          const t = performance.now();
          await (await post('e2e_raw_bytes', { size: 16 * 1024 * 1024 })).arrayBuffer();
          raw.push(performance.now() - t);
        }
        const upload = [];
        const body16 = new Uint8Array(16 * 1024 * 1024);
        for (let i = 0; i < 10; i++) {
          const t = performance.now();
          await (await window.__TIRU_IPC__.post('e2e_raw_bytes', body16, 'application/octet-stream')).text();
          upload.push(performance.now() - t);
        }
        const body30 = new Uint8Array(30 * 1024 * 1024);
        const uploads = Array.from({ length: 4 }, () => window.__TIRU_IPC__.post('e2e_raw_bytes', body30, 'application/octet-stream'));
        let uploading = true;
        Promise.all(uploads).then(() => (uploading = false));
        let noopDuringUpload = 0;
        while (uploading) {
          const t = performance.now();
          await (await post('take_pending_open', {})).json();
          noopDuringUpload = Math.max(noopDuringUpload, performance.now() - t);
        }
        const data = new Uint8Array(16 * 1024 * 1024).map((_, i) => i % 251);
        const path = folder + '/written.bin';
        const json = new TextEncoder().encode(JSON.stringify({ path, data: { $bytes: [0, data.length] } }));
        const partsWrite = [];
        const arrayWrite = [];
        for (let i = 0; i < 3; i++) {
          let t = performance.now();
          const body = new Uint8Array(json.length + 1 + data.length);
          body.set(json);
          body.set(data, json.length + 1);
          await (await window.__TIRU_IPC__.post('write_binary_file', body, 'application/x-tiru-parts')).text();
          partsWrite.push(performance.now() - t);
          t = performance.now();
          await (await post('write_binary_file', { path, data: Array.from(data) })).text();
          arrayWrite.push(performance.now() - t);
        }
        done({ noop: median(noop), raw16: median(raw), upload16: median(upload), noopDuringUpload,
               partsWrite16: median(partsWrite), arrayWrite16: median(arrayWrite) });
      })();`, folder);
  } finally {
    await running.dispose();
    rmSync(folder, { recursive: true, force: true });
  }
}

test('shell start-up and invoke round trips', async () => {
  const program: number[] = [];
  const floor: number[] = [];
  for (let i = 0; i < runs; i++) {
    program.push(await startupMs(shippedProgram));
    floor.push(await startupMs(join(buildDir, 'tiru_webview_floor'), 'webview-floor'));
  }
  const trips = await roundTrips();
  console.log(
    [
      `start to first page script, median of ${runs}: program ${median(program).toFixed(0)} ms, ` +
        `floor ${median(floor).toFixed(0)} ms`,
      `invoke round trip, median: no-op ${trips.noop.toFixed(2)} ms, 16 MiB raw reply ${trips.raw16.toFixed(0)} ms, ` +
        `16 MiB raw body ${trips.upload16.toFixed(0)} ms`,
      `slowest no-op while 4 × 30 MiB bodies arrive: ${trips.noopDuringUpload.toFixed(1)} ms`,
      `write_binary_file of 16 MiB, median of 3: bytes after the JSON ${trips.partsWrite16.toFixed(0)} ms, ` +
        `JSON array of numbers ${trips.arrayWrite16.toFixed(0)} ms ` +
        `(ratio ${(trips.partsWrite16 / trips.arrayWrite16).toFixed(2)})`,
    ].join('\n'),
  );
});

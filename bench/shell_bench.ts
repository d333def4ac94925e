// The shell against the floor of its web view, on the end-to-end harness (see
// web/test/e2e/bench.config.ts for how to run it):
// - start-up: process start to the page's first script (its module scripts have run when
//   DOMContentLoaded begins), the program against a minimal WebKitGTK window that loads a
//   page with one module script from a custom scheme;
// - invoke round trip: a no-op command and a 16 MiB raw reply.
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

async function roundTrips(): Promise<{ noop: number; raw16: number }> {
  const running = await startProgram(testProgram);
  try {
    return await running.driver.executeAsyncScript(`
      const done = arguments[0];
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
        done({ noop: median(noop), raw16: median(raw) });
      })();`);
  } finally {
    await running.dispose();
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
      `invoke round trip, median: no-op ${trips.noop.toFixed(2)} ms, 16 MiB raw reply ${trips.raw16.toFixed(0)} ms`,
    ].join('\n'),
  );
});

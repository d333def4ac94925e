// Where handing large replies to the loopback server starts to pay, on the end-to-end harness (see
// web/test/e2e/bench.config.ts for how to run it). Two test programs run side by side: one answers every
// reply on the custom scheme, the other hands every reply to the loopback server. At each size (KiB from
// TIRU_BENCH_SIZES_KIB) the page times a raw reply of that size (e2e_raw_bytes) and read_text_file of a
// text file of that size, from the call to the last byte, alternating between the two programs so that
// a busy machine weighs on both alike. The shipped threshold is kHandoffFrom (32 MiB).
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startProgram, type RunningProgram } from '../web/test/e2e/program.ts';
import { median } from './page_bench_fixtures.ts';

const runs = Number(process.env.TIRU_BENCH_RUNS ?? 9);
const sizesKib = (process.env.TIRU_BENCH_SIZES_KIB ?? '1024,4096,16384,32768,65536,262144').split(',').map(Number);

type Road = 'direct' | 'loopback';
type Kind = 'raw' | 'text';

function startWith(handoffFrom: bigint): Promise<RunningProgram> {
  return startProgram(undefined, undefined, (dirs) => {
    dirs.env.TIRU_E2E_HANDOFF_FROM = String(handoffFrom);
  });
}

async function replyMs(running: RunningProgram, kind: Kind, size: number, path: string): Promise<number> {
  return running.driver.executeAsyncScript<number>(
    `const [kind, size, path, done] = arguments;
     const post = (command, args) => window.__TIRU_IPC__.post(command, JSON.stringify(args), 'application/json');
     const start = performance.now();
     const reply = kind === 'raw'
       ? post('e2e_raw_bytes', { size }).then((r) => r.arrayBuffer()).then((b) => b.byteLength)
       : post('read_text_file', { path }).then((r) => r.json()).then((t) => t.length);
     reply.then((length) => done(length === size ? performance.now() - start : -1));`,
    kind,
    size,
    path,
  );
}

test('replies on the custom scheme against replies handed to the loopback server, by size', async () => {
  const programs: Record<Road, RunningProgram> = {
    direct: await startWith(2n ** 64n - 1n),
    loopback: await startWith(1n),
  };
  const lines: string[] = [];
  try {
    for (const running of Object.values(programs)) await running.driver.manage().setTimeouts({ script: 600_000 });
    for (const kib of sizesKib) {
      const size = kib * 1024;
      const samples: Record<`${Kind} ${Road}`, number[]> = { 'raw direct': [], 'raw loopback': [], 'text direct': [], 'text loopback': [] };
      const paths = {} as Record<Road, string>;
      for (const road of ['direct', 'loopback'] as const) {
        paths[road] = join(programs[road].dirs.home, `text-${kib}.txt`);
        writeFileSync(paths[road], 'a line of plain log text\n'.repeat(Math.ceil(size / 25)).slice(0, size));
      }
      for (let run = 0; run < runs; run++) {
        for (const kind of ['raw', 'text'] as const) {
          for (const road of ['direct', 'loopback'] as const) {
            const ms = await replyMs(programs[road], kind, size, paths[road]);
            if (ms < 0) throw new Error(`${kind} reply of ${size} bytes came back short on the ${road} road`);
            samples[`${kind} ${road}`].push(ms);
          }
        }
      }
      const m = (key: `${Kind} ${Road}`) => median(samples[key]);
      lines.push(
        `${String(kib).padStart(6)} KiB: raw ${m('raw direct').toFixed(1)} / ${m('raw loopback').toFixed(1)} ms ` +
          `(${(m('raw loopback') / m('raw direct')).toFixed(2)}), text ${m('text direct').toFixed(1)} / ` +
          `${m('text loopback').toFixed(1)} ms (${(m('text loopback') / m('text direct')).toFixed(2)})`,
      );
      console.log(lines.at(-1));
    }
  } finally {
    await Promise.all(Object.values(programs).map((running) => running.dispose()));
  }
  console.log([`median of ${runs}, custom scheme / loopback (loopback ÷ custom scheme):`, ...lines].join('\n'));
}, 3_600_000);

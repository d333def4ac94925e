// Usage statistics against statistics off, on the end-to-end harness (see
// web/test/e2e/bench.config.ts for how to run it). Each run starts the test build afresh:
// - open to view ready: a small Markdown file handed over by a second launch, until the top bar
//   names it; statistics on with a sink that answers after 2 s, against off (the floor);
// - window close: from ending the session to the end of the program; statistics on with a sink
//   that never answers, against off.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { openByLaunch } from '../web/test/e2e/page.ts';
import { startProgram, testProgram } from '../web/test/e2e/program.ts';
import { optIn, startSink, type SinkAnswer } from '../web/test/e2e/statistics_sink.ts';
import { median } from './page_bench_fixtures.ts';

const runs = Number(process.env.TIRU_BENCH_RUNS ?? 3);
const FILES = 3;

// One run: the medians of opening FILES files one after another, and the close.
async function oneRun(answer: SinkAnswer | null): Promise<{ openMs: number; closeMs: number }> {
  const sink = answer ? await startSink(answer) : null;
  const program = await startProgram(testProgram, undefined, (dirs) => {
    if (sink) dirs.env.TIRU_E2E_STATISTICS_ENDPOINT = sink.url;
  });
  try {
    await optIn(program.driver, sink !== null);
    const opens: number[] = [];
    for (let i = 0; i < FILES; i++) {
      const file = join(program.dirs.home, `note ${i}.md`);
      writeFileSync(file, `# Note ${i}\n\nA few words.\n`);
      const started = performance.now();
      await openByLaunch(program, file, 120_000);
      opens.push(performance.now() - started);
    }
    const closing = performance.now();
    await program.quit();
    return { openMs: median(opens), closeMs: performance.now() - closing };
  } finally {
    await program.dispose();
    await sink?.close();
  }
}

test('statistics on against off: open to view ready, and window close', async () => {
  const kinds: { label: string; answer: SinkAnswer | null }[] = [
    { label: 'off (floor)', answer: null },
    { label: 'on, sink answers after 2 s', answer: 'slow' },
    { label: 'on, sink never answers', answer: 'hang' },
  ];
  const results = new Map<string, { open: number[]; close: number[] }>(kinds.map(({ label }) => [label, { open: [], close: [] }]));
  for (let run = 0; run < runs; run++) {
    for (const { label, answer } of kinds) {
      const { openMs, closeMs } = await oneRun(answer);
      results.get(label)!.open.push(openMs);
      results.get(label)!.close.push(closeMs);
      console.log(`run ${run + 1}, ${label}: open ${openMs.toFixed(0)} ms, close ${closeMs.toFixed(0)} ms`);
    }
  }
  for (const [label, { open, close }] of results) {
    console.log(`${label}: open median ${median(open).toFixed(0)} ms, close median ${median(close).toFixed(0)} ms`);
  }
});

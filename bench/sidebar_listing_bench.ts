// A linked folder of 100,000 files listed into the sidebar, on the end-to-end harness (see
// web/test/e2e/bench.config.ts for how to run it): the time from the page's start to the
// linked folder's first rows painted and the resident memory of the program's processes,
// against `list_dir_deep` of the same folder called alone (the floor).
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { dismissSplash } from '../web/test/e2e/page.ts';
import { startProgram } from '../web/test/e2e/program.ts';

const FILES = Number(process.env.TIRU_BENCH_FILES ?? 100_000);
const PER_FOLDER = 1000;
const runs = Number(process.env.TIRU_BENCH_RUNS ?? 5);

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
}

function makeFolder(root: string): void {
  for (let i = 0; i < FILES; i++) {
    const folder = join(root, `part-${String(Math.floor(i / PER_FOLDER)).padStart(3, '0')}`);
    if (i % PER_FOLDER === 0) mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, `note-${i}.md`), '');
  }
}

// Resident memory of the program and every process below it, in MiB.
function treeRssMiB(pid: number): number {
  const pids = execFileSync('ps', ['-e', '-o', 'pid=,ppid='], { encoding: 'utf8' })
    .trim()
    .split('\n')
    .map((line) => line.trim().split(/\s+/).map(Number) as [number, number]);
  const tree = new Set([pid]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const [child, parent] of pids) if (tree.has(parent) && !tree.has(child)) grew = tree.add(child) !== null;
  }
  let kib = 0;
  for (const id of tree) {
    const match = /VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${id}/status`, 'utf8'));
    kib += match ? Number(match[1]) : 0;
  }
  return kib / 1024;
}

test('a linked folder of 100,000 files in the sidebar against list_dir_deep alone', async () => {
  const running = await startProgram();
  try {
    const folder = join(running.dirs.home, 'big');
    makeFolder(folder);
    const driver = running.driver;
    await dismissSplash(driver);
    const floor: number[] = [];
    const painted: number[] = [];
    for (let i = 0; i < runs; i++) {
      floor.push(
        await driver.executeAsyncScript<number>(
          `const done = arguments[arguments.length - 1];
           const t = performance.now();
           window.__TIRU_IPC__.post('list_dir_deep', JSON.stringify({ path: arguments[0], maxDepth: null, maxFiles: null }), 'application/json')
             .then((r) => r.json()).then(() => done(performance.now() - t));`,
          folder,
        ),
      );
    }
    const before = treeRssMiB(running.pid());
    for (let i = 0; i < runs; i++) {
      await driver.executeScript(
        'localStorage.setItem("velt.folders", JSON.stringify([{ id: "fB", name: "big", paths: [], linkedPath: arguments[0], collapsed: false }])); location.reload();',
        folder,
      );
      painted.push(
        await driver.executeAsyncScript<number>(
          `const done = arguments[arguments.length - 1];
           const check = () => document.querySelector('[data-tiru-linked-tree="fB"] .tiru-subfolder-row') ? requestAnimationFrame(() => done(performance.now())) : setTimeout(check, 5);
           check();`,
        ),
      );
    }
    const after = treeRssMiB(running.pid());
    console.log(
      [
        `${FILES} files, median of ${runs}:`,
        `  list_dir_deep alone (default caps): ${median(floor).toFixed(0)} ms`,
        `  page start to the linked folder's first rows painted: ${median(painted).toFixed(0)} ms`,
        `  resident memory of the program's processes: ${before.toFixed(0)} MiB before, ${after.toFixed(0)} MiB with the folder linked`,
      ].join('\n'),
    );
  } finally {
    await running.dispose();
  }
});

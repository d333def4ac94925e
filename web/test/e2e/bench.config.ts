import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// The benchmarks run on the end-to-end harness, one per line; not part of the tests:
//   xvfb-run -a dbus-run-session -- npx vitest run --config test/e2e/bench.config.ts
const PROGRAM_BENCHMARKS = [
  'bench/shell_bench.ts',
  'bench/sidebar_listing_bench.ts',
  'bench/html_view_bench.ts',
  'bench/image_program_bench.ts',
  'bench/statistics_bench.ts',
  'bench/large_log_open_bench.ts',
  'bench/reply_handoff_bench.ts',
];

export default defineConfig({
  root: fileURLToPath(new URL('../../../', import.meta.url)),
  test: {
    include: PROGRAM_BENCHMARKS,
    globals: true,
    environment: 'node',
    fileParallelism: false,
    testTimeout: 600_000,
  },
});

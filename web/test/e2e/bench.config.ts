import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// The shell's benchmark (bench/shell_bench.ts), the sidebar's (bench/sidebar_listing_bench.ts), the HTML view's
// (bench/html_view_bench.ts) and the large log's (bench/large_log_open_bench.ts), run on the
// e2e harness; not part of the tests:
//   xvfb-run -a dbus-run-session -- npx vitest run --config test/e2e/bench.config.ts
export default defineConfig({
  root: fileURLToPath(new URL('../../../', import.meta.url)),
  test: {
    include: ['bench/shell_bench.ts', 'bench/sidebar_listing_bench.ts', 'bench/html_view_bench.ts', 'bench/large_log_open_bench.ts'],
    globals: true,
    environment: 'node',
    fileParallelism: false,
    testTimeout: 600_000,
  },
});

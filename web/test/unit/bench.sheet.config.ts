import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// The sheet view benchmark (bench/sheet_view_bench.ts) under Node; not part of the tests:
//   npx vitest run --config test/unit/bench.sheet.config.ts
export default defineConfig({
  root: fileURLToPath(new URL('../../../', import.meta.url)),
  test: {
    include: ['bench/sheet_view_bench.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 3_600_000,
    execArgv: ['--expose-gc', '--max-old-space-size=8192'],
  },
});

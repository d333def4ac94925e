import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// The design-file readers' benchmark (bench/design_readers_bench.ts) under Node; not part of the tests:
//   npx vitest run --config test/unit/bench.design.config.ts
export default defineConfig({
  root: fileURLToPath(new URL('../../../', import.meta.url)),
  test: {
    include: ['bench/design_readers_bench.ts'],
    globals: true,
    environment: 'node',
    fileParallelism: false,
    testTimeout: 3_600_000,
  },
});

import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// The archive and RAW preview benchmark (bench/archive_readers_bench.ts) under Node; not part of the tests:
//   npx vitest run --config test/unit/bench.archive.config.ts
export default defineConfig({
  root: fileURLToPath(new URL('../../../', import.meta.url)),
  test: {
    include: ['bench/archive_readers_bench.ts'],
    globals: true,
    environment: 'node',
    fileParallelism: false,
    testTimeout: 3_600_000,
  },
});

import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// The Markdown merge benchmark (bench/markdown_merge_bench.ts); not part of the tests.
export default defineConfig({
  root: fileURLToPath(new URL('../', import.meta.url)),
  test: {
    include: ['bench/markdown_merge_bench.ts'],
    globals: true,
    environment: 'node',
    testTimeout: 900_000,
    pool: 'forks',
    execArgv: ['--expose-gc'],
  },
});

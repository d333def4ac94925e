import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// The Ogg fallback benchmark (bench/ogg_fallback_bench.ts); not part of the tests.
export default defineConfig({
  root: fileURLToPath(new URL('../', import.meta.url)),
  test: {
    include: ['bench/ogg_fallback_bench.ts'],
    globals: true,
    environment: 'node',
    testTimeout: 900_000,
    pool: 'forks',
    execArgv: ['--expose-gc'],
  },
});

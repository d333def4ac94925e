import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// The EPUB and Ogg fallback benchmark (bench/epub_and_ogg_bench.ts); not part of the tests.
export default defineConfig({
  root: fileURLToPath(new URL('../', import.meta.url)),
  test: {
    include: ['bench/epub_and_ogg_bench.ts'],
    globals: true,
    environment: 'node',
    testTimeout: 900_000,
    pool: 'forks',
    execArgv: ['--expose-gc'],
  },
});

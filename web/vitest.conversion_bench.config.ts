import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// The save-as converters benchmark (bench/conversion_bench.ts); not part of the tests.
export default defineConfig({
  root: fileURLToPath(new URL('../', import.meta.url)),
  // The benchmark's own imports of the libraries (its floors) come from web/ too.
  resolve: { alias: [{ find: /^(docx|xlsx-js-style)$/, replacement: fileURLToPath(new URL('./node_modules/$1', import.meta.url)) }] },
  test: {
    include: ['bench/conversion_bench.ts'],
    globals: true,
    environment: 'node',
    testTimeout: 900_000,
    pool: 'forks',
    execArgv: ['--expose-gc'],
  },
});

import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// The Word edit write-back benchmark (bench/docx_edits_bench.ts); not part of the tests.
const modules = (name: string) => fileURLToPath(new URL(`./node_modules/${name}`, import.meta.url));

export default defineConfig({
  root: fileURLToPath(new URL('../', import.meta.url)),
  // The benchmark lives outside web/, where its packages are installed.
  resolve: { alias: { jszip: modules('jszip'), fflate: modules('fflate') } },
  test: {
    include: ['bench/docx_edits_bench.ts'],
    globals: true,
    environment: 'node',
    testTimeout: 900_000,
    pool: 'forks',
    execArgv: ['--expose-gc'],
  },
});

import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// The presentation font benchmark (bench/pptx_fonts_bench.ts) under Node; not part of the tests:
//   npx vitest run --config test/unit/bench.pptx_fonts.config.ts
export default defineConfig({
  root: fileURLToPath(new URL('../../../', import.meta.url)),
  test: {
    include: ['bench/pptx_fonts_bench.ts'],
    globals: true,
    environment: 'node',
    fileParallelism: false,
    testTimeout: 600_000,
  },
});

import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// The CAD PDF export's benchmark (bench/cad_pdf_bench.ts) in Node; not part of the tests:
//   npx vitest run --config test/cad_pdf_bench.config.ts
export default defineConfig({
  root: fileURLToPath(new URL('../../', import.meta.url)),
  test: {
    include: ['bench/cad_pdf_bench.ts'],
    globals: true,
    environment: 'node',
    testTimeout: 900_000,
  },
});

import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// The CAD text module's benchmark (bench/cad_text_bench.ts) in Node; not part of the tests.
// Build the module first (npm run build builds it), then:
//   npx vitest run --config test/cad_bench.config.ts
export default defineConfig({
  root: fileURLToPath(new URL('../../', import.meta.url)),
  test: {
    include: ['bench/cad_text_bench.ts'],
    globals: true,
    environment: 'node',
    testTimeout: 900_000,
  },
});

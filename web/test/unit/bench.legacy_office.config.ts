import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// The legacy Word and PowerPoint reader benchmark (bench/legacy_office_bench.ts); not part of
// the tests: npx vitest run --config test/unit/bench.legacy_office.config.ts
export default defineConfig({
  root: fileURLToPath(new URL('../../../', import.meta.url)),
  test: {
    include: ['bench/legacy_office_bench.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 3_600_000,
    execArgv: ['--expose-gc', '--max-old-space-size=8192'],
  },
});

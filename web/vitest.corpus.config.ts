import { defineConfig } from 'vitest/config';
import { SummaryReporter } from './test/summary_reporter.ts';

// Outside corpora from Debian and npm packages: slower than the unit suite, run on their own.
export default defineConfig({
  test: {
    include: ['test/corpus/**/*.test.ts'],
    environment: 'node',
    testTimeout: 900_000,
    hookTimeout: 120_000,
    reporters: ['default', new SummaryReporter('corpus')],
  },
});

import { defineConfig } from 'vitest/config';
import { SummaryReporter } from './test/summary_reporter.ts';

// Outside corpora: too slow for the everyday unit run, run on their own.
export default defineConfig({
  test: {
    include: ['test/corpus/**/*.test.ts'],
    environment: 'node',
    testTimeout: 600_000,
    reporters: ['default', new SummaryReporter('corpus')],
  },
});

import { defineConfig } from 'vitest/config';
import { SummaryReporter } from './test/summary_reporter.ts';

export default defineConfig({
  test: {
    include: ['test/browser/**/*.test.ts'],
    environment: 'node',
    testTimeout: 30_000,
    hookTimeout: 60_000,
    reporters: ['default', new SummaryReporter('browser')],
  },
});

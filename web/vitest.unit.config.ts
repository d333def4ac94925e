import { defineConfig } from 'vitest/config';
import { SummaryReporter } from './test/summary_reporter.ts';

export default defineConfig({
  test: {
    include: ['test/unit/**/*.test.ts'],
    environment: 'node',
    reporters: ['default', new SummaryReporter('unit')],
  },
});

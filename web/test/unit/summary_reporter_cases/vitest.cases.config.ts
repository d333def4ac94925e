import { defineConfig } from 'vitest/config';
import { SummaryReporter } from '../../summary_reporter.ts';

// Runs the deliberately failing files in this folder for summary_reporter.test.ts.
export default defineConfig({
  test: {
    root: import.meta.dirname,
    include: ['*.case.ts'],
    environment: 'node',
    reporters: ['default', new SummaryReporter('cases')],
  },
});

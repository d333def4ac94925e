import { defineConfig } from 'vitest/config';
import { SummaryReporter } from './test/summary_reporter.ts';

export default defineConfig({
  test: {
    include: ['test/unit/**/*.test.ts'],
    environment: 'node',
    // The jsdom editor tests pass the default 5 s on a busy two-core machine; a hang still ends.
    testTimeout: 20_000,
    // Style sheets imported as text (the exported pages carry them) are read, not emptied.
    css: { include: [/\.css\?raw$/] },
    reporters: ['default', new SummaryReporter('unit')],
  },
});

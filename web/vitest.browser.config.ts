import { availableParallelism } from 'node:os';
import { defineConfig } from 'vitest/config';
import { SummaryReporter } from './test/summary_reporter.ts';

export default defineConfig({
  test: {
    include: ['test/browser/**/*.test.ts'],
    environment: 'node',
    // Every file drives its own Chromium, which is itself several busy processes:
    // one file per core starves them, and slow pages then pass for hung ones.
    maxWorkers: Math.max(1, Math.floor(availableParallelism() / 2)),
    testTimeout: 60_000,
    // One more try for a test that timed out on a starved machine; a real fault fails both.
    retry: 1,
    // A poll waits only as long as the page needs; a second is too short on a busy machine.
    expect: { poll: { timeout: 10_000 } },
    hookTimeout: 60_000,
    reporters: ['default', new SummaryReporter('browser')],
  },
});

import type { Reporter, SerializedError, TestModule, TestSuite, Vitest } from 'vitest/node';

export interface SummaryCounts {
  passed: number;
  failed: number;
  skipped: number;
}

// A file that fails to load, a failing hook or an unhandled error fails the run
// without failing a test; each counts as one failure so the line never reads
// "0 failed" for a run that failed.
export function countResults(
  modules: ReadonlyArray<TestModule>,
  unhandledErrors: ReadonlyArray<SerializedError>,
): SummaryCounts {
  const counts: SummaryCounts = { passed: 0, failed: unhandledErrors.length, skipped: 0 };
  const countSuiteErrors = (suite: TestModule | TestSuite) => {
    if (suite.errors().length > 0) counts.failed += 1;
  };
  for (const module of modules) {
    countSuiteErrors(module);
    for (const suite of module.children.allSuites()) countSuiteErrors(suite);
    for (const test of module.children.allTests()) {
      const state = test.result().state;
      if (state === 'passed') counts.passed += 1;
      else if (state === 'failed') counts.failed += 1;
      else counts.skipped += 1;
    }
  }
  return counts;
}

export function summaryLine(label: string, { passed, failed, skipped }: SummaryCounts): string {
  const skippedPart = skipped > 0 ? `, ${skipped} skipped` : '';
  return `${label}: ${passed} passed, ${failed} failed${skippedPart}`;
}

// Ends a vitest run with one line "label: N passed, N failed" that CI reads.
export class SummaryReporter implements Reporter {
  private vitest: Vitest | undefined;

  constructor(private readonly label: string) {}

  onInit(vitest: Vitest): void {
    this.vitest = vitest;
  }

  onTestRunEnd(modules: ReadonlyArray<TestModule>, unhandledErrors: ReadonlyArray<SerializedError>): void {
    this.vitest?.logger.log(summaryLine(this.label, countResults(modules, unhandledErrors)));
  }
}

import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { describe, expect, test } from 'vitest';

const webRoot = fileURLToPath(new URL('../../', import.meta.url));
const vitestCli = fileURLToPath(new URL('../../node_modules/vitest/vitest.mjs', import.meta.url));
const casesConfig = fileURLToPath(new URL('./summary_reporter_cases/vitest.cases.config.ts', import.meta.url));

interface RunResult {
  exitCode: number | null;
  stdoutLines: string[];
}

// Runs the case files whose names contain `filter` in a separate vitest process,
// with this run's own VITEST_* variables removed so the child starts clean.
function runCases(filter: string): Promise<RunResult> {
  const env = Object.fromEntries(Object.entries(process.env).filter(([name]) => !name.startsWith('VITEST')));
  const child = spawn(process.execPath, [vitestCli, 'run', '--config', casesConfig, filter], {
    cwd: webRoot,
    env: { ...env, NO_COLOR: '1' },
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  let stdout = '';
  child.stdout.on('data', (chunk: Buffer) => (stdout += chunk.toString()));
  return new Promise((resolve, reject) => {
    child.on('error', reject);
    child.on('close', (exitCode) => resolve({ exitCode, stdoutLines: stdout.trimEnd().split('\n') }));
  });
}

describe('summary reporter closing line', () => {
  test.concurrent.each([
    { cases: 'passing', line: 'cases: 2 passed, 0 failed', ok: true },
    { cases: 'failing_test', line: 'cases: 1 passed, 1 failed', ok: false },
    { cases: 'skipped', line: 'cases: 1 passed, 0 failed, 1 skipped', ok: true },
    { cases: 'broken_module', line: 'cases: 0 passed, 1 failed', ok: false },
    { cases: 'failing_hook', line: 'cases: 1 passed, 1 failed', ok: false },
  ])('after the $cases case files', async ({ cases, line, ok }) => {
    const { exitCode, stdoutLines } = await runCases(cases);
    expect(stdoutLines.at(-1)).toBe(line);
    expect(exitCode === 0).toBe(ok);
  }, 30_000);
});

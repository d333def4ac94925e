import { afterAll, beforeAll, expect, test } from 'vitest';
import { callCommand } from './page.ts';
import { shippedProgram, startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram;

beforeAll(async () => {
  program = await startProgram(shippedProgram);
});

afterAll(async () => {
  await program?.dispose();
});

test('the shipped program has none of the test commands', async () => {
  for (const command of ['e2e_write_marker', 'e2e_raw_bytes', 'e2e_channel_burst']) {
    const reply = await callCommand(program.driver, command, { path: '/tmp/x', size: 1, count: 1, onEvent: 1 });
    expect([reply.status, reply.text]).toEqual([400, `Command ${command} not found`]);
  }
});

import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { collectMessages, commandValue, waitForMessages } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram;

beforeAll(async () => {
  program = await startProgram();
});

afterAll(async () => {
  await program?.dispose();
});

test('a second launch with a path queues it for the page and tells it', async () => {
  const file = join(program.dirs.home, 'a b.md');
  writeFileSync(file, '# hi\n');
  await collectMessages(program.driver);

  await expect(program.launchAgain([file])).resolves.toBe(0);

  const messages = await waitForMessages(program.driver, (m) => m.length > 0);
  expect(messages).toEqual([{ event: 'open-pending', payload: null }]);
  await expect(commandValue(program.driver, 'take_pending_open')).resolves.toEqual([file]);
  await expect(commandValue(program.driver, 'take_pending_open')).resolves.toEqual([]);
});

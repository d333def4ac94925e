import { afterEach, expect, test } from 'vitest';
import { hasEnded, exitCodeOf, pressKeys, sleep, visibleWindows } from './desktop.ts';
import { collectMessages, commandValue, waitForMessages } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

// The page's own answer to "quit_app" is kept out: the tests take the page's part themselves.
let program: RunningProgram | undefined;

afterEach(async () => {
  await program?.dispose();
  program = undefined;
});

async function quitFromTheMenu(running: RunningProgram): Promise<number> {
  const [window] = visibleWindows(running.pid());
  pressKeys(window!, 'ctrl+q');
  const pressedAt = Date.now();
  await waitForMessages(running.driver, (messages) =>
    messages.some((m) => 'event' in m && m.event === 'menu' && m.payload === 'quit_app'),
  );
  return pressedAt;
}

test('Ctrl+Q that the page does not acknowledge ends the program with 0 after about two seconds', async () => {
  program = await startProgram();
  await collectMessages(program.driver);
  const pressedAt = await quitFromTheMenu(program);
  await expect(exitCodeOf(program)).resolves.toBe(0);
  const waited = Date.now() - pressedAt;
  expect(waited).toBeGreaterThanOrEqual(1_900);
  expect(waited).toBeLessThan(4_500);
});

test('an acknowledged quit keeps the program; the next quit arms again and clears the old acknowledgement', async () => {
  program = await startProgram();
  await collectMessages(program.driver);
  await quitFromTheMenu(program);
  await expect(commandValue(program.driver, 'quit_ack')).resolves.toBeNull();
  await sleep(3_000);
  expect(hasEnded(program.pid())).toBe(false);
  await expect(commandValue(program.driver, 'host_arch')).resolves.toBe('x86_64');

  await quitFromTheMenu(program);
  await expect(exitCodeOf(program)).resolves.toBe(0);
});

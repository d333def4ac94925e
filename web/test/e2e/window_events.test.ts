import { afterEach, expect, test } from 'vitest';
import { exitCodeOf, sleep, visibleWindows, waitUntil, windowName } from './desktop.ts';
import { collectMessages, collectedMessages, commandValue, pageStarted, waitForMessages } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram | undefined;

afterEach(async () => {
  await program?.dispose();
  program = undefined;
});

// Starts a call that takes the page away: its answer cannot come back to WebDriver. The call leaves
// once the script has returned, so WebDriver is not answering a page that is being destroyed.
async function callAndLeave(running: RunningProgram, command: string): Promise<void> {
  await running.driver.executeScript(
    `const command = arguments[0];
     setTimeout(() => window.__TIRU_IPC__.post(command, '{}', 'application/json'), 100);
     return null;`,
    command,
  );
}

const agentWindows = (running: RunningProgram) =>
  visibleWindows(running.pid()).filter((id) => windowName(id) === 'Tiru AI');

test('opening the agent window twice gives one window; closing it tells main once', async () => {
  program = await startProgram();
  await collectMessages(program.driver);
  await expect(commandValue(program.driver, 'open_agent_window')).resolves.toBeNull();
  await expect(commandValue(program.driver, 'open_agent_window')).resolves.toBeNull();
  await waitUntil(() => agentWindows(program!).length > 0, 'the agent window');
  expect(agentWindows(program)).toHaveLength(1);

  await expect(commandValue(program.driver, 'close_agent_window')).resolves.toBeNull();
  await waitUntil(() => agentWindows(program!).length === 0, 'the agent window to close');
  await waitForMessages(program.driver, (messages) => messages.length > 0);
  await sleep(500);
  const closed = (await collectedMessages(program.driver)).filter((m) => 'event' in m && m.event === 'tiru-agent:closed');
  expect(closed).toEqual([{ event: 'tiru-agent:closed', payload: null }]);

  // Nothing to close any more: answered, and nothing is sent.
  await expect(commandValue(program.driver, 'close_agent_window')).resolves.toBeNull();
  await sleep(300);
  expect(await collectedMessages(program.driver)).toHaveLength(1);
});

test('the agent window opens at its size and cannot be made smaller than its minimum', async () => {
  program = await startProgram();
  const main = await program.driver.getWindowHandle();
  await commandValue(program.driver, 'open_agent_window');
  await waitUntil(async () => (await program!.driver.getAllWindowHandles()).length === 2, 'the agent window');
  const agent = (await program.driver.getAllWindowHandles()).find((handle) => handle !== main)!;
  await program.driver.switchTo().window(agent);
  const rect = await program.driver.manage().window().getRect();
  expect([rect.width, rect.height]).toEqual([440, 640]);
  await program.driver.manage().window().setRect({ width: 100, height: 100 });
  const smallest = await program.driver.manage().window().getRect();
  expect([smallest.width, smallest.height]).toEqual([320, 360]);
  await expect(program.driver.getCurrentUrl()).resolves.toBe('tiru://localhost/index.html?agentWindow=1');
});

test('closing the main window closes the agent window and ends the program with 0', async () => {
  program = await startProgram();
  await commandValue(program.driver, 'open_agent_window');
  await waitUntil(() => agentWindows(program!).length === 1, 'the agent window');
  await pageStarted(program.driver);
  // The page holds the close, finds nothing unsaved and lets its window go.
  await callAndLeave(program, 'plugin:window|close');
  await expect(exitCodeOf(program)).resolves.toBe(0);
});

test('a page that listens to close requests holds its window until it destroys it', async () => {
  program = await startProgram();
  await expect(commandValue(program.driver, 'plugin:event|listen', { event: 'tiru://close-requested' })).resolves.toBeNull();
  await collectMessages(program.driver);
  await expect(commandValue(program.driver, 'plugin:window|close')).resolves.toBeNull();
  const messages = await waitForMessages(program.driver, (m) => m.length > 0);
  expect(messages).toEqual([{ event: 'tiru://close-requested', payload: null }]);
  await sleep(500);
  expect(visibleWindows(program.pid())).toHaveLength(1);

  await callAndLeave(program, 'plugin:window|destroy');
  await expect(exitCodeOf(program)).resolves.toBe(0);
});

import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { waitUntil } from './desktop.ts';
import { callCommand, commandValue } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

// The framework's plugins as the page calls them, each allowed per window.
let program: RunningProgram;

beforeAll(async () => {
  program = await startProgram();
});

afterAll(async () => {
  await program?.dispose();
});

const recorded = () => (existsSync(program.dirs.openedUrls) ? readFileSync(program.dirs.openedUrls, 'utf8') : '');

test('the main window opens web and mail links and reveals files through the system', async () => {
  await expect(commandValue(program.driver, 'plugin:opener|open_url', { url: 'https://example.org/a?b=1' })).resolves.toBeNull();
  await expect(commandValue(program.driver, 'plugin:opener|open_url', { url: 'mailto:someone@example.org' })).resolves.toBeNull();
  const file = join(program.dirs.home, 'a file.txt');
  await expect(commandValue(program.driver, 'plugin:opener|reveal_item_in_dir', { path: file })).resolves.toBeNull();
  await expect(callCommand(program.driver, 'plugin:opener|open_url', { url: 'file:///etc/passwd' })).resolves.toMatchObject({
    status: 400,
    text: 'only http, https and mailto links can be opened',
  });
  expect(recorded().split('\n')).toEqual(['https://example.org/a?b=1', 'mailto:someone@example.org', `reveal ${file}`, '']);
});

test("the application's identity", async () => {
  await expect(commandValue(program.driver, 'plugin:app|name')).resolves.toBe('Harnic Tiru');
  await expect(commandValue(program.driver, 'plugin:app|identifier')).resolves.toBe('com.quob.harnicvelt');
});

test('the agent window may use the core set only', async () => {
  const main = await program.driver.getWindowHandle();
  await commandValue(program.driver, 'open_agent_window');
  await waitUntil(async () => (await program.driver.getAllWindowHandles()).length === 2, 'the agent window');
  const agent = (await program.driver.getAllWindowHandles()).find((handle) => handle !== main)!;
  await program.driver.switchTo().window(agent);
  await waitUntil(() => program.driver.executeScript('return Boolean(window.__TIRU_IPC__);'), 'the agent page');

  for (const command of ['plugin:dialog|open', 'plugin:opener|open_url', 'plugin:window|close', 'plugin:process|restart']) {
    await expect(callCommand(program.driver, command, { url: 'https://example.org' })).resolves.toMatchObject({
      status: 400,
      text: `${command} not allowed for window agent`,
    });
  }
  await expect(commandValue(program.driver, 'plugin:app|version')).resolves.toBe('0.9.26');
  await expect(commandValue(program.driver, 'plugin:window|scale_factor')).resolves.toBe(1);
  await expect(commandValue(program.driver, 'plugin:window|inner_size')).resolves.toEqual({ width: 440, height: 640 });
  await expect(commandValue(program.driver, 'host_telemetry_platform')).resolves.toBe('linux');
  await program.driver.switchTo().window(main);
});

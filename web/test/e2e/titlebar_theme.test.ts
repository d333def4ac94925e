import { execFileSync } from 'node:child_process';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { visibleWindows, waitUntil } from './desktop.ts';
import { callCommand, commandValue } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram;

beforeAll(async () => {
  program = await startProgram();
});

afterAll(async () => {
  await program?.dispose();
});

// GTK tells the window manager which variant of the theme the window's title bar should use.
function themeVariant(window: string): string {
  return execFileSync('xprop', ['-id', window, '_GTK_THEME_VARIANT'], { encoding: 'utf8' }).trim();
}

test("the title-bar theme follows the page's dark preference", async () => {
  const [window] = visibleWindows(program.pid()) as [string];
  await expect(commandValue(program.driver, 'set_titlebar_theme', { dark: true })).resolves.toBeNull();
  await waitUntil(() => themeVariant(window).endsWith('"dark"'), 'the dark variant');
  await expect(commandValue(program.driver, 'set_titlebar_theme', { dark: false })).resolves.toBeNull();
  await waitUntil(() => !themeVariant(window).endsWith('"dark"'), 'the light variant');
  await expect(callCommand(program.driver, 'set_titlebar_theme', { dark: 'yes' })).resolves.toMatchObject({
    status: 400,
    text: 'invalid args `dark` for command `set_titlebar_theme`: invalid type: string "yes", expected a boolean',
  });
});

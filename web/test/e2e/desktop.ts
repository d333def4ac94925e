import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { hasEnded, type RunningProgram } from './program.ts';

// The X windows that the program shows, as xdotool ids.
export function visibleWindows(pid: number): string[] {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--pid', String(pid)], { encoding: 'utf8' })
      .trim()
      .split('\n')
      .filter(Boolean);
  } catch {
    return []; // xdotool answers 1 when nothing matches
  }
}

// The window (a dialog) that the program shows next, besides the ones in `before`.
export async function newWindow(pid: number, before: string[]): Promise<string> {
  let found: string | undefined;
  await waitUntil(() => {
    found = visibleWindows(pid).find((id) => !before.includes(id));
    return found !== undefined;
  }, 'a new window');
  await sleep(300); // let it take the focus and fill its folder
  return found!;
}

// A window's title; null for one that closed since it was found (a search and this read are apart).
export function windowName(id: string): string | null {
  try {
    return execFileSync('xdotool', ['getwindowname', id], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).replace(/\n$/, '');
  } catch {
    return null; // xdotool fails on a window that is gone
  }
}

// Key presses through the X server, which GTK's accelerators see (WebDriver's keys reach only the page).
export function pressKeys(windowId: string, ...keys: string[]): void {
  execFileSync('xdotool', ['windowfocus', '--sync', windowId]);
  execFileSync('xdotool', ['key', '--delay', '50', ...keys]);
}

export function typeText(windowId: string, text: string): void {
  execFileSync('xdotool', ['windowfocus', '--sync', windowId]);
  execFileSync('xdotool', ['type', '--delay', '20', text]);
}

// Answers a file chooser with a path typed into its location field, opened first so that no
// typed character is lost while the field appears. The field's completion may take the first
// Return, so Return is pressed until the chooser goes.
export async function choosePath(pid: number, chooser: string, path: string): Promise<void> {
  pressKeys(chooser, 'ctrl+l');
  await sleep(300);
  pressKeys(chooser, 'ctrl+a');
  typeText(chooser, path);
  await sleep(300);
  for (let attempt = 0; attempt < 3 && visibleWindows(pid).includes(chooser); attempt++) {
    try {
      pressKeys(chooser, 'Return');
    } catch (error) {
      // It may close between the look and the key press: then it has done what was asked.
      if (!visibleWindows(pid).includes(chooser)) return;
      throw error;
    }
    await waitUntil(() => !visibleWindows(pid).includes(chooser), 'the chooser to close', 2_000).catch(() => undefined);
  }
}

// Answers the save panel that appeared after `before` was taken with `target` (its name field
// has the focus), and waits for the panel to close.
export async function answerSavePanel(pid: number, before: string[], target: string): Promise<void> {
  const panel = await newWindow(pid, before);
  pressKeys(panel, 'ctrl+a');
  typeText(panel, target);
  await sleep(200);
  pressKeys(panel, 'Return');
  await waitUntil(() => !visibleWindows(pid).includes(panel), 'the save panel to close');
}

export function clickAt(x: number, y: number): void {
  execFileSync('xdotool', ['mousemove', '--sync', String(x), String(y), 'click', '1']);
}

export { hasEnded };

export const sleep = (ms: number) => new Promise((settle) => setTimeout(settle, ms));

export async function waitUntil(check: () => boolean | Promise<boolean>, what: string, timeoutMs = 10_000): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

// Waits for the program to end; answers the exit code that it wrote down.
export async function exitCodeOf(program: RunningProgram, timeoutMs = 10_000): Promise<number> {
  const pid = program.pid();
  await waitUntil(() => hasEnded(pid), 'the program to end', timeoutMs);
  await waitUntil(() => existsSync(program.dirs.exitCodeFile), 'the exit code', 2_000);
  return Number(readFileSync(program.dirs.exitCodeFile, 'utf8').trim());
}

// The whole X screen as PNG: native menus are outside what WebDriver's screenshots show.
export function screenshotScreen(file: string): void {
  execFileSync('import', ['-window', 'root', file]);
}

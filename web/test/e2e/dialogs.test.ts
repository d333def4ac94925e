import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { choosePath, newWindow, pressKeys, sleep, typeText, visibleWindows, waitUntil, windowName } from './desktop.ts';
import { commandValue, dismissSplash, type WireReply } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

// The system's dialogs, driven through the X server as a user would.
let program: RunningProgram;

beforeAll(async () => {
  program = await startProgram();
  await dismissSplash(program.driver);
});

afterAll(async () => {
  await program?.dispose();
});

// Starts a call whose answer waits for a dialog; `answer` polls for it.
async function startCall(command: string, args: unknown): Promise<() => Promise<WireReply | null>> {
  const id = await program.driver.executeScript<number>(
    `const [command, args] = arguments;
     window.__e2eCalls = window.__e2eCalls || [];
     const id = window.__e2eCalls.push(null) - 1;
     window.__TIRU_IPC__.post(command, JSON.stringify(args), 'application/json').then(
       async (r) => { window.__e2eCalls[id] = { status: r.status, type: '', text: await r.text() }; },
       (e) => { window.__e2eCalls[id] = { status: 0, type: '', text: String(e) }; });
     return id;`,
    command,
    args,
  );
  return () => program.driver.executeScript(`return window.__e2eCalls[${id}];`);
}

async function answerOf(answer: () => Promise<WireReply | null>): Promise<WireReply> {
  let reply: WireReply | null = null;
  await waitUntil(async () => (reply = await answer()) !== null, 'the dialog to answer');
  return reply!;
}

// The dialog that opened over the program's windows.
const dialogWindow = (before: string[]) => newWindow(program.pid(), before);

test('the save panel answers the typed path; other calls go on while it is open', async () => {
  const before = visibleWindows(program.pid());
  const target = join(program.dirs.home, 'notes.md');
  const answer = await startCall('save_dialog_native', { defaultName: 'draft.md', dir: program.dirs.home });
  const panel = await dialogWindow(before);
  expect(windowName(panel)).toBe('Save');
  await expect(commandValue(program.driver, 'host_arch')).resolves.toBe('x86_64');
  expect(await answer()).toBeNull();

  pressKeys(panel, 'ctrl+a');
  typeText(panel, target);
  pressKeys(panel, 'Return');
  await expect(answerOf(answer)).resolves.toMatchObject({ status: 200, text: JSON.stringify(target) });
  expect(existsSync(target)).toBe(false); // the panel only names the file
});

test('the save panel asks before an existing file is chosen, and cancelling answers null', async () => {
  const existing = join(program.dirs.home, 'kept.md');
  writeFileSync(existing, 'kept');
  const before = visibleWindows(program.pid());
  const answer = await startCall('save_dialog_native', { defaultName: 'kept.md', dir: program.dirs.home });
  const panel = await dialogWindow(before);
  pressKeys(panel, 'Return');
  await dialogWindow([...before, panel]); // the question whether to replace it
  expect(await answer()).toBeNull();
  pressKeys(visibleWindows(program.pid()).at(-1)!, 'Escape');
  await sleep(300);
  pressKeys(panel, 'Escape');
  await expect(answerOf(answer)).resolves.toMatchObject({ status: 200, text: 'null' });
  expect(readFileSync(existing, 'utf8')).toBe('kept');
});

test('the open dialog answers a list when several may be chosen', async () => {
  const file = join(program.dirs.home, 'open-me.txt');
  writeFileSync(file, 'x');
  const before = visibleWindows(program.pid());
  const answer = await startCall('plugin:dialog|open', {
    options: { multiple: true, defaultPath: program.dirs.home, filters: [{ name: 'Text', extensions: ['txt'] }] },
  });
  await choosePath(program.pid(), await dialogWindow(before), file);
  await expect(answerOf(answer)).resolves.toMatchObject({ status: 200, text: JSON.stringify([file]) });
});

test('message boxes answer true for OK and false when dismissed', async () => {
  for (const [buttons, key, expected] of [
    ['ok', 'Return', 'true'],
    ['ok_cancel', 'Escape', 'false'],
  ] as const) {
    const before = visibleWindows(program.pid());
    const answer = await startCall('plugin:dialog|message', { message: 'Carry on?', title: 'Question', buttons });
    const box = await dialogWindow(before);
    expect(windowName(box)).toBe('Question');
    pressKeys(box, key);
    await expect(answerOf(answer)).resolves.toMatchObject({ status: 200, text: expected });
  }
});
